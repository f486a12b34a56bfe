/*
 * Checks the window that wraps an editor's content, shrinks it to a chosen scale and remembers
 * that scale in a small text file. The fixture points the scale file at a private place, so the
 * tests leave the user's own setting alone. Clicking the size button writes the file, and a window
 * opened later reads it. Window sizes follow one rule: the content's size times the scale, plus a
 * top bar of 26 px that is not scaled. Reads and writes that might hang run on a separate thread
 * with a time limit.
 */
#include "EditorHarness.h"
#include "qv/Palette.h"
#include "qv/ScaledEditor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <linux/capability.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
    class FixedContent : public juce::Component
    {
    public:
        FixedContent() { setSize (988, 560); }
    };

    class ScaledEditorTest : public ::testing::Test
    {
    protected:
        void clearScaleFile() const { scaleFile.clear(); }

        // The folder may not exist yet, so it is made first. A failed assertion here leaves only
        // this helper, not the test that called it.
        static void writeScaleFile (const juce::String& text)
        {
            const auto file = qv::uiScaleFile();
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (text));
        }

        // The editor receives the content and this fixture never deletes it. The bare pointer
        // refers to the window opened last and is to be used only while that window is alive.
        std::unique_ptr<qv::ScaledEditor> open()
        {
            content = new FixedContent();
            return std::make_unique<qv::ScaledEditor> (processor, content);
        }

        // Finds the button by type among the direct children, so it depends on the size button
        // being the first text button there. The exception turns a missing button into a failed
        // test.
        static juce::TextButton& sizeButton (qv::ScaledEditor& editor)
        {
            for (auto* child : editor.getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    return *button;
            throw std::runtime_error ("no size button");
        }

        // Declared first, the private file is in place before the processor exists and goes away
        // after it.
        editortest::PrivateScaleFile scaleFile;
        editortest::TestProcessor processor;
        FixedContent* content = nullptr;
    };

    // Root reads any file whatever its permissions, through two capabilities. Linux keeps
    // capabilities per thread: without these two, this thread is held to a file's permissions
    // like any user's, and a test run as root (as CI runs) still sees a file it may not read.
    bool dropPermissionOverrides() noexcept
    {
        // A pid of 0 means the calling thread. Version 3 of the interface uses two 32-bit words
        // per set, so the data must be an array of that length.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
        if (syscall (SYS_capget, &header, data) != 0)
            return false;
        for (int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
            data[CAP_TO_INDEX (capability)].effective &= ~CAP_TO_MASK (capability);
        return syscall (SYS_capset, &header, data) == 0;
    }

    // Runs `call` on a thread of its own, held to file permissions, and gives its result, or
    // nothing when it has not returned within seconds, as a call stuck on a pipe never would. A
    // stuck thread is left to the process.
    template <typename Call>
    auto resultInTime (Call call) -> std::optional<decltype (call())>
    {
        // The thread shares ownership of the task, so a stuck call still has its task after this
        // function has given up. For the same reason a call should capture by value whatever it
        // uses, as the caller's frame may be gone.
        auto task = std::make_shared<std::packaged_task<decltype (call())()>> (std::move (call));
        auto result = task->get_future();
        // The capabilities must go before the task runs. If that fails the process aborts, since a
        // run with root's powers would give a misleading result for the unreadable file.
        std::thread ([task] {
            if (! dropPermissionOverrides())
                std::abort();
            (*task)();
        }).detach();
        // A future from a packaged task does not wait in its destructor, as one from std::async
        // would, so returning here does not block. Otherwise get() hands over the result, or
        // rethrows what the call threw.
        if (result.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
            return std::nullopt;
        return result.get();
    }
}

TEST_F (ScaledEditorTest, TheScaleFileLivesInTheUsersApplicationDataUnlessPutElsewhere)
{
    const auto usual = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Application Support/Quorvane Audio/window-size.txt");
    EXPECT_EQ (qv::defaultUiScaleFile(), usual);
    EXPECT_EQ (qv::uiScaleFile(), scaleFile.file()) << "this test's own file";
    EXPECT_FALSE (scaleFile.file().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    // An empty file withdraws the override and brings the usual place back. The private file is
    // set again at the end, and a failed expectation in between does not skip that.
    qv::setUiScaleFile ({});
    EXPECT_EQ (qv::uiScaleFile(), usual);
    qv::setUiScaleFile (scaleFile.file());
}

TEST_F (ScaledEditorTest, OpensWithoutAFileAtFullSize)
{
    auto editor = open();
    EXPECT_EQ (editor->getWidth(), 988);
    // 586 is the content's 560 plus the bar's 26. The button leaves 6 px on its right and 4 px
    // above and below within the bar.
    EXPECT_EQ (editor->getHeight(), 586);
    EXPECT_EQ (sizeButton (*editor).getButtonText(), "100%");
    EXPECT_EQ (sizeButton (*editor).getBounds(), juce::Rectangle<int> (938, 4, 44, 18));
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 988, 560));
    EXPECT_FALSE (qv::uiScaleFile().exists()) << "opening writes nothing";
}

TEST_F (ScaledEditorTest, ButtonCyclesThroughTheScalesAndRemembersTheLast)
{
    auto editor = open();
    auto& button = sizeButton (*editor);

    struct Step
    {
        const char* text;
        int width, height;
        float transformScale;
    };
    // At 85 % the width is 988 * 0.85 = 839.8, rounded to 840, and the height 560 * 0.85 + 26 =
    // 502. The third click returns to full size and closes the cycle.
    const Step steps[] = { { "85", 840, 502, 0.85f }, { "75", 741, 446, 0.75f }, { "100", 988, 586, 1.0f } };
    for (const auto& step : steps)
    {
        // Calling the handler directly runs the click at once, without a message loop.
        button.onClick();
        EXPECT_EQ (qv::uiScaleFile().loadFileAsString(), step.text);
        EXPECT_EQ (button.getButtonText(), juce::String (step.text) + "%");
        EXPECT_EQ (editor->getWidth(), step.width) << step.text;
        EXPECT_EQ (editor->getHeight(), step.height) << step.text;
        // Only the transform shrinks the content: its own size and layout stay at 100 %.
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 988, 560));
        EXPECT_EQ (content->getTransform(), juce::AffineTransform (step.transformScale, 0, 0, 0, step.transformScale, 26));
        EXPECT_EQ (sizeButton (*editor).getBounds(), juce::Rectangle<int> (step.width - 50, 4, 44, 18));
    }
}

TEST_F (ScaledEditorTest, ANewWindowStartsAtTheStoredScale)
{
    {
        auto first = open();
        sizeButton (*first).onClick();
        sizeButton (*first).onClick();
    }
    auto second = open();
    EXPECT_FLOAT_EQ (second->getScale(), 0.75f);
    EXPECT_EQ (second->getWidth(), 741);
    EXPECT_EQ (second->getHeight(), 446);
}

TEST_F (ScaledEditorTest, ReadsTheLeadingWholeNumberOfTheFile)
{
    // "4294967381" is 85 plus 2^32: a wrapping reader would take it for 85.
    const std::pair<juce::String, float> cases[] = {
        { "85", 0.85f },
        { " 85\n", 0.85f },
        { "\t85 \r\n", 0.85f },
        { "85.9", 0.85f },
        { "085", 0.85f },
        { "+85", 0.85f },
        { "85%", 0.85f },
        { "75", 0.75f },
        { "75 percent", 0.75f },
        { "100", 1.0f },
        { "90", 1.0f },
        { "0", 1.0f },
        { "-85", 1.0f },
        { "", 1.0f },
        { "large", 1.0f },
        { "x85", 1.0f },
        { "8 5", 1.0f },
        { "4294967381", 1.0f },
    };
    for (const auto& [text, scale] : cases)
    {
        writeScaleFile (text);
        EXPECT_FLOAT_EQ (qv::readUiScale (qv::uiScaleFile()), scale) << "\"" << text << "\"";
    }
}

TEST_F (ScaledEditorTest, AnyFileInThePlaceOfTheScaleFileGivesAValidScale)
{
    const auto file = qv::uiScaleFile();
    EXPECT_FLOAT_EQ (qv::readUiScale (file), 1.0f) << "no file";

    // Creating a file inside makes the scale file's own path a folder, and one that is not empty,
    // so a plain delete cannot clear it away.
    ASSERT_TRUE (file.getChildFile ("keep").create());
    EXPECT_FLOAT_EQ (qv::readUiScale (file), 1.0f) << "a folder";
    {
        auto editor = open();
        sizeButton (*editor).onClick(); // cannot be written: the window still follows
        EXPECT_EQ (editor->getWidth(), 840);
        EXPECT_TRUE (file.isDirectory());
    }
    // The folder has to go before a file can be written at the same path.
    file.deleteRecursively();

    // A huge file is read no further than its start.
    {
        juce::FileOutputStream out (file);
        out.writeText ("75", false, false, nullptr);
        // Eight blocks of 1 MiB of zero bytes follow the "75". The first zero byte ends the
        // number, so the scale is still found.
        const juce::HeapBlock<char> junk (1 << 20, true);
        for (int i = 0; i < 8; ++i)
            out.write (junk.getData(), 1 << 20);
    }
    EXPECT_FLOAT_EQ (qv::readUiScale (file), 0.75f);
    // The output stream appends to a file that exists, so without this delete the digits would
    // land after the old content.
    file.deleteFile();

    {
        juce::FileOutputStream out (file);
        // A number of 20000 digits fits no integer type and must count as an unknown scale, not
        // wrap round to a known one.
        for (int i = 0; i < 20000; ++i)
            out.writeText ("8", false, false, nullptr);
    }
    EXPECT_FLOAT_EQ (qv::readUiScale (file), 1.0f);
}

// Only a regular file, or a link to one, is read: a pipe would block the open until a writer came,
// a device may never end. Storing a scale replaces whatever stands there without opening it.
TEST_F (ScaledEditorTest, ReadsOnlyARegularFileAndNeverBlocks)
{
    const auto file = qv::uiScaleFile();
    const auto folder = file.getParentDirectory();
    const auto pipe = folder.getChildFile ("pipe");
    const auto text = folder.getChildFile ("text");
    // Mode 0600 lets the owner open the pipe, so a refusal to read it cannot come from its
    // permissions.
    const auto makePipe = [] (const juce::File& f) { return mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; };
    // The link is made at the scale file's path and points to the target; the second argument
    // allows it to replace what is there.
    const auto linkTo = [&file] (const juce::File& target) { return target.createSymbolicLink (file, true); };

    struct Case
    {
        const char* name;
        std::function<bool()> make;
        float scale;
    };
    const Case cases[] = {
        { "a pipe", [&] { return makePipe (file); }, 1.0f },
        { "a link to a pipe", [&] { return makePipe (pipe) && linkTo (pipe); }, 1.0f },
        { "a link to /dev/zero", [&] { return linkTo (juce::File ("/dev/zero")); }, 1.0f },
        { "a link to a file holding 85", [&] { return text.replaceWithText ("85") && linkTo (text); }, 0.85f },
        { "a file holding 85 nobody may read",
          [&] { return file.replaceWithText ("85") && chmod (file.getFullPathName().toRawUTF8(), 0) == 0; }, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clearScaleFile();
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (c.make());

        // The file is captured by value because a blocked thread may outlive this pass of the
        // loop.
        const auto read = resultInTime ([file] { return qv::readUiScale (file); });
        ASSERT_TRUE (read.has_value()) << "reading blocked";
        EXPECT_FLOAT_EQ (*read, c.scale);

        // The lambda returns true because the helper wraps the result in an optional, which cannot
        // hold void.
        ASSERT_TRUE (resultInTime ([file] { qv::writeUiScale (file, 0.75f); return true; }).has_value()) << "writing blocked";
        EXPECT_FALSE (file.isSymbolicLink()) << "a link is replaced, not written through";
        // The replaced file is an ordinary one again, whatever stood there before, so it can be
        // read without the helper thread.
        EXPECT_FLOAT_EQ (qv::readUiScale (file), 0.75f);
        // Where the link's target exists it must still hold 85, which shows that the new scale did
        // not pass through the link.
        if (text.exists())
        {
            EXPECT_EQ (text.loadFileAsString(), "85");
        }
    }
}

TEST_F (ScaledEditorTest, FollowsAContentThatResizesItself)
{
    writeScaleFile ("85");
    auto editor = open();
    // The new size is in unscaled pixels: 1000 * 0.85 = 850 wide, and 600 * 0.85 = 510 high plus
    // the bar.
    content->setSize (1000, 600);
    EXPECT_EQ (editor->getWidth(), 850);
    EXPECT_EQ (editor->getHeight(), 510 + 26);
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 1000, 600));
}

TEST_F (ScaledEditorTest, PaintsTheTopBarWithAHairline)
{
    auto editor = open();
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    EXPECT_EQ (image.getPixelAt (400, 10), qv::kBg);
    // Row 25 is the last of the bar's 26 rows, counted from 0.
    const auto hairline = image.getPixelAt (400, 25);
    const auto expected = qv::kBg.overlaidWith (qv::kCream.withAlpha ((juce::uint8) 0x0f));
    EXPECT_NEAR (hairline.getRed(), expected.getRed(), 1);
    EXPECT_NEAR (hairline.getGreen(), expected.getGreen(), 1);
    EXPECT_NEAR (hairline.getBlue(), expected.getBlue(), 1);
    // The comparison above would also pass on a bare background if the overlay were too faint to
    // matter, so the line must be clearly lighter as well.
    EXPECT_GT (hairline.getRed(), qv::kBg.getRed() + 10);
}
