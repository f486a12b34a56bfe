/*
 * Builds a plug-in editor from slot strings and keeps it in step with its parameters. The
 * constructor walks the parsed slots with a grid cursor, and the add functions create controls at
 * grid-relative positions and bind them to parameters through attachments. Setting the size then
 * leads to resized(), which turns those positions into window bounds, and a timer started last
 * polls latency and meter and requests the repaints that paint() answers. A button click writes
 * the parameter, and the button's look changes when the attachment reports back. The order of the
 * control list matters, because groups are stored as indexes into it. Knobs that are dormant or
 * bypassed let clicks fall through to mouseDown(), which revives them.
 */
#include "Editor.h"

#include "Fonts.h"
#include "GroupOutline.h"
#include "LatencyText.h"
#include "NeonBackdrop.h"
#include "Palette.h"
#include "Slot.h"

#include <cmath>
#include <cstdlib>

namespace qv
{
    namespace
    {
        constexpr int cellWidth = 104;
        constexpr int rowHeight = 126;
        // Rows are 4 px taller than the controls they hold: 126 against a control's default height
        // of 122, and 210 against 206 for a fader.
        constexpr int faderRowHeight = 210;
        constexpr int faderHeight = 206;
        constexpr int maxColumns = 7;
        // The constructor's fixed 260 px of extra width is this column plus meterColumn (190 +
        // 70), so a change to either has to be carried over there.
        constexpr int leftColumn = 190;
        constexpr int headerBand = 48;
        constexpr int meterColumn = 70;
        constexpr int labelHeight = 18;
        constexpr int sectionGap = 10;
        constexpr int sectionBand = 30;
        constexpr int refreshPeriodMs = 33;

        const juce::Colour orange { 0xffff9f43 };
        const juce::Colour faderTrackBackground { 0xff3a3f4d };
        const juce::Colour quietStatusButton { 0xff3a4050 };

        juce::Rectangle<float> floatRect (int x, int y, int w, int h)
        {
            return juce::Rectangle<int> (x, y, w, h).toFloat();
        }

        // Taking the base class matters: AudioParameterChoice overrides getValue() as private, so
        // it can't be called on that type directly.
        float normalisedValue (const juce::AudioProcessorParameter& parameter) { return parameter.getValue(); }

        // Sets a parameter from a mouse click as one complete host gesture.
        void toggleThrough (juce::ParameterAttachment& attachment, const juce::AudioProcessorParameter& parameter)
        {
            // The value is read normalised but written in the parameter's own units. For a bool or
            // a two-way choice both scales have their ends at 0 and 1, so one pair of numbers
            // serves for both.
            attachment.setValueAsCompleteGesture (normalisedValue (parameter) > 0.5f ? 0.0f : 1.0f);
        }
    }

    // Tracks the next free cell while the slots are walked. The height belongs to the current row
    // and falls back to the normal one when the row ends, so one fader makes just its own row
    // taller.
    struct Editor::GridCursor
    {
        int columns = 1;
        int column = 0;
        int rowTop = 0;
        int height = rowHeight;

        void advance()
        {
            // The row ends as soon as its last cell is taken, so a column of 0 means that nothing
            // has been placed in the current row yet.
            if (++column == columns)
                endRow();
        }

        void endRow()
        {
            // Must use the height before it is reset below: a row with a fader moves the next one
            // down by 210, a plain row by 126.
            rowTop += height;
            column = 0;
            height = rowHeight;
        }
    };

    // Creates all controls in one pass over the slots, then sizes the window, then starts the
    // timer. The processor and the parameter tree are kept by reference and must outlive the
    // editor.
    Editor::Editor (juce::AudioProcessor& audioProcessor, juce::AudioProcessorValueTreeState& parameterTree,
                    juce::StringArray slots, juce::String titleText, juce::Image logoImage,
                    juce::String meterCaption, std::function<float()> meterValueSource, float meterFullScale,
                    std::function<juce::String()> meterTextSource)
        : juce::AudioProcessorEditor (audioProcessor),
          state (parameterTree),
          logo (std::move (logoImage)),
          title (std::move (titleText)),
          meterLabel (std::move (meterCaption)),
          meterSource (std::move (meterValueSource)),
          meterText (std::move (meterTextSource)),
          latencySource ([&owner = audioProcessor] { return owner.getLatencySamples(); }),
          meterMax (meterFullScale)
    {
        // Before any child exists, so that every child draws through our look.
        setLookAndFeel (&look);

        // Cells are counted over the whole list, sections included, before anything is placed,
        // because the column count decides where rows wrap. 5 cells give 5 columns, 12 give 7
        // columns and a second row, and a list without cells still gets 1.
        int cells = 0;
        for (const auto& slot : slots)
            cells += Slot::takesCell (slot) ? 1 : 0;
        numColumns = juce::jlimit (1, maxColumns, cells);

        GridCursor grid;
        grid.columns = numColumns;
        // Lives outside the loop because a group can span several slots: it stays open from the
        // slot that opens it to the one that closes it.
        bool groupOpen = false;

        for (const auto& text : slots)
        {
            const auto slot = Slot::parse (text);
            switch (slot.kind)
            {
                case Slot::Kind::section:
                    if (grid.column > 0)
                        grid.endRow();
                    // A header at the very top needs no gap above it.
                    if (! (sections.empty() && grid.rowTop == 0))
                        grid.rowTop += sectionGap;
                    // The header's own top is stored before the band is added. With a first
                    // section at 0 and one plain row below it, the row ends at 30 + 126 = 156, the
                    // gap moves the next header to 166, and its cells start at 196.
                    sections.push_back ({ slot.text, grid.rowTop });
                    grid.rowTop += sectionBand;
                    break;

                // Takes no grid cell: the button has a fixed place in the header, so the cursor
                // isn't moved.
                case Slot::Kind::power:
                    addPowerButton (slot.paramId);
                    break;

                case Slot::Kind::spacer:
                    grid.advance();
                    break;

                case Slot::Kind::reset:
                {
                    // The position must be read before the cursor advances, since advancing may
                    // already jump to the next row.
                    auto& control = addResetButton (slot);
                    control.x = grid.column * cellWidth;
                    control.y = grid.rowTop;
                    grid.advance();
                    break;
                }

                case Slot::Kind::parameter:
                    addParameterControl (slot, grid, groupOpen);
                    break;
            }
        }

        // A full last row was added when it ended; a partly filled one still has to be counted, or
        // the window would cut it off.
        if (grid.column > 0)
            grid.rowTop += grid.height;

        // Only the variable's presence counts, so an empty value switches the backdrop on too.
        if (std::getenv ("QV_NEON") != nullptr)
            setNeonBackdrop (false);

        // The 56 is the header band of 48 plus 8 px below the grid. Two plain rows without groups
        // need 252 + 56 = 308 px; a single row needs 182 and is raised to the minimum of 220.
        const int contentHeight = grid.rowTop + 56 + (groups.empty() ? 0 : 7);
        // Has to follow the slot loop: setSize() calls resized() at once, and that places whatever
        // controls exist by then.
        setSize (numColumns * cellWidth + 260, juce::jmax (220, contentHeight));
        startTimer (refreshPeriodMs);
    }

    Editor::~Editor()
    {
        // The look is a member and is destroyed before the Component base, which would otherwise
        // still point to it.
        setLookAndFeel (nullptr);
    }

    //==============================================================================
    void Editor::addPowerButton (const juce::String& paramId)
    {
        // An unknown id stops a debug build at the assertion; in a release build the button is
        // simply left out.
        auto* parameter = state.getParameter (paramId);
        jassert (parameter != nullptr);
        if (parameter == nullptr)
            return;

        // The old attachment's callback holds a raw pointer to the old button, so it must go
        // before the button is replaced. If the list has several power slots, the last one with a
        // known parameter wins.
        powerAttachment.reset();
        powerButton = std::make_unique<juce::TextButton> ("BYPASS");
        auto& button = *powerButton;
        button.getProperties().set ("qvFlat", true);
        button.getProperties().set ("qvPower", true);
        button.setColour (juce::TextButton::buttonOnColourId, kBlue);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible (button);

        // Without a notification, so that mirroring the parameter on the button can't be taken for
        // a user's change and written back.
        powerAttachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [b = &button] (float v) { b->setToggleState (v > 0.5f, juce::dontSendNotification); }, nullptr);
        button.onClick = [this, parameter] { toggleThrough (*powerAttachment, *parameter); };
        // An attachment reports later changes by itself; this call brings the button to the
        // current value.
        powerAttachment->sendInitialUpdate();
    }

    // Returns the new control so that the caller can place it. The reference stays valid while the
    // array grows, because the array owns pointers to separately allocated controls.
    Editor::Control& Editor::addResetButton (const Slot& slot)
    {
        auto& control = *controls.add (std::make_unique<Control>());
        control.button = std::make_unique<juce::TextButton> (slot.text);
        addAndMakeVisible (*control.button);

        // The ids are copied into the callback, since the slot is gone once the constructor's loop
        // moves on.
        control.button->onClick = [this, ids = slot.resets] {
            for (const auto& id : ids)
            {
                // Ids that name no parameter are skipped and the rest are still reset.
                if (auto* parameter = state.getParameter (id.trim()))
                {
                    // Each parameter gets a gesture of its own, so a host sees separate complete
                    // edits. The default value is normalised already, as setValueNotifyingHost()
                    // expects.
                    parameter->beginChangeGesture();
                    parameter->setValueNotifyingHost (parameter->getDefaultValue());
                    parameter->endChangeGesture();
                }
            }
        };
        return control;
    }

    // Reserves the cell and updates the group first, and only then looks up the parameter, so an
    // unknown id leaves a gap and the later controls keep their places.
    void Editor::addParameterControl (const Slot& slot, GridCursor& grid, bool& groupOpen)
    {
        // The index the new control is about to get; groups store such indexes, first and last
        // inclusive.
        const int index = controls.size();
        if (slot.opensGroup)
        {
            // Starts as a group of one and is stretched by the members that follow: opened by
            // control 4 and closed by control 6, it ends as (4, 6).
            groups.emplace_back (index, index);
            groupOpen = true;
        }

        auto& control = *controls.add (std::make_unique<Control>());
        control.paramId = slot.paramId;
        control.x = grid.column * cellWidth;
        control.y = grid.rowTop;
        if (groupOpen)
        {
            control.grouped = true;
            groups.back().second = index;
        }
        // Cleared after the control has joined, so the closing slot still belongs to the group. A
        // slot that both opens and closes makes a group of one.
        if (slot.closesGroup)
            groupOpen = false;
        // The row height must be raised before the cursor advances. If the fader is in the last
        // column, advancing ends the row with that height, and setting it afterwards would stretch
        // the next row instead.
        if (slot.marker == '|')
        {
            control.height = faderHeight;
            grid.height = faderRowHeight;
        }
        grid.advance();

        auto* parameter = state.getParameter (slot.paramId);
        jassert (parameter != nullptr);
        if (parameter == nullptr)
            return; // the cell stays empty

        control.label.setText (parameter->getName (64), juce::dontSendNotification);
        control.label.setJustificationType (juce::Justification::centred);
        control.label.setFont (makeFont (13.0f));
        addAndMakeVisible (control.label);

        // Any parameter that isn't a choice gets a slider, a bool one too.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            addChoiceControl (control, *choice, slot);
        else
            addSlider (control, slot);
    }

    // Picks the control from the number of choices and the marker. '=' forces a combo box; two
    // choices give a switch, which '~' inverts; three choices give a cycling button with '~' and a
    // combo box without it; other counts get a combo box.
    void Editor::addChoiceControl (Control& control, juce::AudioParameterChoice& choice, const Slot& slot)
    {
        const int n = choice.choices.size();
        const bool threeState = n == 3 && slot.marker == '~';

        if (slot.marker == '=' || (n != 2 && ! threeState))
        {
            control.combo = std::make_unique<juce::ComboBox>();
            // Item ids start at 1 because a ComboBox uses 0 for "nothing selected".
            control.combo->addItemList (choice.getAllValueStrings(), 1);
            addAndMakeVisible (*control.combo);
            // Made after the items are added, because it selects the current value on creation and
            // needs the items to be there.
            control.comboAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                state, control.paramId, *control.combo);
            return;
        }

        control.button = std::make_unique<juce::TextButton>();
        addAndMakeVisible (*control.button);

        if (threeState)
            addThreeStateButton (control, choice);
        else
            addSwitchButton (control, choice, slot.marker == '~');

        // Both button kinds set text, colour and state in their attachment callback alone, so the
        // button is blank until this first update.
        control.buttonAttachment->sendInitialUpdate();
    }

    // The text names the current choice, while the lit state depends on inversion: an inverted
    // switch is lit at index 0 and dark at index 1, a normal one the other way round.
    void Editor::addSwitchButton (Control& control, juce::AudioParameterChoice& choice, bool inverted)
    {
        auto& button = *control.button;
        control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (
            choice,
            [b = &button, c = &choice, inverted] (float v) {
                const bool on = v > 0.5f;
                b->setButtonText (c->choices[on ? 1 : 0]);
                b->setToggleState (on != inverted, juce::dontSendNotification);
            },
            nullptr);

        // The raw pointer to the attachment is good as long as the button is, because the same
        // control owns both and neither is replaced.
        button.onClick = [a = control.buttonAttachment.get(), c = &choice] { toggleThrough (*a, *c); };
    }

    void Editor::addThreeStateButton (Control& control, juce::AudioParameterChoice& choice)
    {
        // With an "Off" choice a click steps 0 -> 2 -> 1 -> 0, so the third state sits between off and the first.
        static constexpr int nextWithOff[] { 2, 0, 1 };
        // Indexed by the current state: without an "Off" choice a click steps 0 -> 1 -> 2 -> 0.
        static constexpr int nextWithoutOff[] { 1, 2, 0 };

        const bool hasOff = choice.choices.contains ("Off");
        // Attachment values arrive as floats in choice units; rounding and clamping keep the index
        // within the three-entry tables.
        auto indexOf = [] (float plain) { return juce::jlimit (0, 2, juce::roundToInt (plain)); };

        auto& button = *control.button;
        control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (
            choice,
            [b = &button, c = &choice, hasOff, indexOf] (float v) {
                const int i = indexOf (v);
                // Orange marks the third state only if there is an "Off" choice; otherwise all
                // three states are cyan and differ by their text.
                b->setColour (juce::TextButton::buttonOnColourId, i == 2 && hasOff ? orange : kCyan);
                const auto text = c->choices[i];
                b->setButtonText (text);
                b->setToggleState (text != "Off", juce::dontSendNotification);
                b->repaint();
            },
            nullptr);

        button.onClick = [a = control.buttonAttachment.get(), c = &choice, hasOff, indexOf] {
            // The stored value is normalised, so it is converted to an index first: 0.5 becomes 1,
            // which steps to 0 with an "Off" choice and to 2 without one.
            const int i = indexOf (c->convertFrom0to1 (normalisedValue (*c)));
            const int next = hasOff ? nextWithOff[i] : nextWithoutOff[i];
            a->setValueAsCompleteGesture ((float) next);
        };
    }

    // Makes a vertical fader for '|' and a rotary knob otherwise. A slot with a status id also
    // gets a button below the slider that shows the value in place of the text box.
    void Editor::addSlider (Control& control, const Slot& slot)
    {
        const bool fader = slot.marker == '|';
        control.slider = std::make_unique<juce::Slider>();
        auto& slider = *control.slider;
        slider.setSliderStyle (fader ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag);
        if (fader)
        {
            slider.setColour (juce::Slider::trackColourId, kCyan);
            slider.setColour (juce::Slider::backgroundColourId, faderTrackBackground);
            slider.setColour (juce::Slider::thumbColourId, kCream);
        }

        // The text box takes its colours when it is built, so the slider joins the editor (and its look) first.
        addAndMakeVisible (slider);
        const bool linked = slot.statusId.isNotEmpty();
        slider.setTextBoxStyle (linked ? juce::Slider::NoTextBox : juce::Slider::TextBoxBelow, false, 76, 18);
        // Gives the slider its range, text conversion and current value, which addStatusButton()
        // reads right afterwards.
        control.sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, control.paramId, slider);

        if (slot.marker == '?')
        {
            // Clicks pass through to the editor, whose first click wakes the knob.
            control.dormant = true;
            slider.setAlpha (0.38f);
            control.label.setAlpha (0.55f);
            slider.setInterceptsMouseClicks (false, false);
        }

        if (linked)
        {
            auto* status = state.getParameter (slot.statusId);
            jassert (status != nullptr);
            if (status != nullptr)
                addStatusButton (control, *status);
        }
    }

    // Adds one button with two jobs: a click toggles the status parameter, and its text shows the
    // slider's value while the status is off. The slider and its attachment must exist before this
    // is called.
    void Editor::addStatusButton (Control& control, juce::RangedAudioParameter& status)
    {
        control.button = std::make_unique<juce::TextButton>();
        auto& button = *control.button;
        button.setColour (juce::TextButton::buttonOnColourId, kBlue);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        control.hasStatusButton = true;
        addAndMakeVisible (button);
        control.statusParam = &status;

        juce::String word = "BYPASS";
        // The word shown while the status is on is the name of its second choice, in capitals; a
        // parameter that isn't a choice, such as a bool, keeps "BYPASS".
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&status); choice != nullptr && choice->choices.size() >= 2)
            word = choice->choices[1].toUpperCase();
        if (word == "OFF")
        {
            button.setColour (juce::TextButton::buttonOnColourId, quietStatusButton);
            button.setColour (juce::TextButton::textColourOnId, kCream.withAlpha ((juce::uint8) 0xcc));
        }

        // While the status is on the knob shows the status word, fades and lets clicks through to the editor.
        auto refreshStatus = [c = &control, word] {
            const bool on = c->statusParam->getValue() > 0.5f;
            auto& slider = *c->slider;
            slider.setInterceptsMouseClicks (! on, ! on);
            const auto text = on ? word : slider.getTextFromValue (slider.getValue());
            // This also runs on every slider change, so the button is repainted just when the
            // visible text differs.
            if (c->button->getButtonText() != text)
            {
                c->button->setButtonText (text);
                c->button->repaint();
            }
            c->button->setToggleState (on, juce::dontSendNotification);
            slider.setAlpha (on ? 0.35f : 1.0f);
        };

        control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (
            status, [refreshStatus] (float) { refreshStatus(); }, nullptr);
        button.onClick = [c = &control] { toggleThrough (*c->buttonAttachment, *c->statusParam); };
        // The button's text depends on two parameters, so the same refresh follows the slider as
        // well as the status.
        control.slider->onValueChange = refreshStatus;
        // The slider received its value before the callback was set, so the first text has to be
        // made here.
        refreshStatus();
    }

    //==============================================================================
    void Editor::resized()
    {
        // The minimums below keep widths and heights from going negative when the window is
        // smaller than its fixed bands.
        const int width = getWidth();
        const int height = getHeight();
        const int left = juce::jmin (width, leftColumn);
        const int top = juce::jmin (height, headerBand);

        const int restWidth = width - left;
        const int restHeight = height - top;
        const int column = juce::jmin (restWidth, meterColumn);
        // In a 988 x 308 window the meter column starts at 918, and the bar takes 22 px in its
        // middle, from x = 942 and y = 66, 216 px high. The margins left above and below hold the
        // value and the caption.
        meterBounds = { left + restWidth - column + 24, top + 18, juce::jmax (0, column - 48), juce::jmax (0, restHeight - 44) };

        // Placed from the column count and not from the window's width: it ends at 182 px past the
        // columns' width, 8 px short of the grid's right edge at 190.
        if (powerButton != nullptr)
            powerButton->setBounds (numColumns * cellWidth + 84, 11, 98, 24);

        for (auto* control : controls)
            layOutControl (*control, left, top);
    }

    // Turns a cell's grid position into bounds for its label and controls. A default cell has 18
    // px of label and r = 104 px below it; the figures further down use that height.
    void Editor::layOutControl (Control& c, int left, int top)
    {
        const int x = left + c.x;
        const int y = top + c.y;
        const int labelH = juce::jmin (c.height, labelHeight);
        const int m = y + labelH; // top of the control under its label
        const int r = c.height - labelH;

        c.label.setBounds (x, y, cellWidth, labelH);

        if (c.hasStatusButton)
        {
            // The button takes 20 of the 104 px at the bottom and the slider keeps the 84 above
            // it.
            const int b = juce::jmin (r, 20);
            const int k = r - b;
            c.button->setBounds (x + 14, m + k - (20 - b) / 2, 76, 20);
            c.slider->setBounds (x, m, cellWidth, k);
        }
        else
        {
            if (c.slider != nullptr)
                c.slider->setBounds (x, m, cellWidth, r);

            if (c.button != nullptr)
            {
                // Both widths are centred in the 104 px cell: 10 + 84 + 10 for a grouped button, 6
                // + 92 + 6 for a free one.
                if (c.grouped)
                    c.button->setBounds (x + 10, m + (r - 28) / 2, 84, 28);
                else
                    c.button->setBounds (x + 6, m + (r - 28) / 2, 92, 28);

                // A lone button sits in the middle of its cell, with its name just above it.
                if (c.slider == nullptr)
                    c.label.setBounds (x, m + (r - 18) / 2 - 27, cellWidth, 18);
            }
        }

        if (c.combo != nullptr)
        {
            // The box starts 39 px below m and its label runs from 16 to 34, which leaves 5 px
            // between them. This replaces the label position set at the top.
            c.combo->setBounds (x + 6, m + (r - 26) / 2, 92, 26);
            c.label.setBounds (x, m + r / 2 - 36, cellWidth, 18);
        }
    }

    //==============================================================================
    void Editor::mouseMove (const juce::MouseEvent&)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    // Receives clicks on the bare editor and on sliders that have stopped intercepting the mouse.
    // Those sliders are found by their bounds, since the event itself doesn't name them.
    void Editor::mouseDown (const juce::MouseEvent& event)
    {
        // Slider bounds are relative to the editor, so the click must be too.
        const auto position = event.getEventRelativeTo (this).getPosition();

        for (auto* control : controls)
        {
            if (control->slider == nullptr || ! control->slider->getBounds().contains (position))
                continue;

            // The first click only wakes a dormant knob; its value stays put.
            if (control->dormant)
            {
                control->dormant = false;
                control->slider->setAlpha (1.0f);
                control->label.setAlpha (1.0f);
                control->slider->setInterceptsMouseClicks (true, true);
                return;
            }

            // Clicking a knob whose status is on switches that status off; the attachment's
            // callback then restores the knob's opacity and mouse handling.
            if (control->statusParam != nullptr && control->statusParam->getValue() > 0.5f
                && control->buttonAttachment != nullptr)
            {
                control->buttonAttachment->setValueAsCompleteGesture (0.0f);
                return;
            }
        }
    }

    //==============================================================================
    void Editor::paint (juce::Graphics& g)
    {
        // Drawn from back to front: fill, backdrop, logo, then text, outlines and meter, so a
        // backdrop can't cover them.
        g.fillAll (kBg);

        if (backdrop)
            backdrop (g, getLocalBounds());

        const int left = juce::jmin (getWidth(), leftColumn);
        if (logo.isValid() && ! g.isClipEmpty())
            g.drawImage (logo, floatRect (12, 12, juce::jmax (left - 24, 0), juce::jmax (getHeight() - 24, 0)),
                         juce::RectanglePlacement::centred);

        paintHeader (g);
        paintSections (g);
        paintGroups (g);
        paintMeter (g);
    }

    void Editor::paintHeader (juce::Graphics& g)
    {
        const int left = juce::jmin (getWidth(), leftColumn);
        const auto titleFont = makeFont (22.0f, juce::Font::bold);
        g.setColour (kCyan);
        g.setFont (titleFont);
        g.drawText (title, floatRect (left + 8, 0, juce::jmax (getWidth() - left - 8, 0), juce::jmin (getHeight(), 44)),
                    juce::Justification::centredLeft, true);

        // The readout follows the title's measured width, so its place changes with the title and
        // isn't known before the font is.
        const auto titleWidth = (int) std::nearbyint (textWidth (titleFont, title));
        const juce::Rectangle<int> readout (left + titleWidth + 22, 15, 150, 14);
        // Read once, so that the value drawn and the value recorded below are the same even if the
        // source changes in between.
        const int latency = latencySource();
        g.setColour (kCream.withAlpha ((juce::uint8) 0x73));
        g.setFont (makeFont (10.5f, juce::Font::bold));
        g.drawText (latencyText (latency, processor.getSampleRate()), readout.toFloat(), juce::Justification::centredLeft,
                    true);

        // The meter and the display repaint other regions many times a second: only a paint that
        // covers the whole readout has really shown this value, and until one has, the timer
        // keeps asking for the header.
        if (g.getClipBounds().contains (readout.getIntersection (getLocalBounds())))
            lastLatency = latency;
    }

    void Editor::paintSections (juce::Graphics& g)
    {
        // The header line starts 6 px inside the grid and ends 6 px before its right edge.
        const int width = numColumns * cellWidth - 12;
        for (const auto& section : sections)
        {
            const int y = headerBand + section.y;
            g.setColour (kCyan);
            g.setFont (makeFont (15.0f, juce::Font::bold));
            g.drawText (section.title.toUpperCase(), floatRect (leftColumn + 6, y, width, 24),
                        juce::Justification::centredLeft, true);
            g.setColour (kCyan.withAlpha ((juce::uint8) 0x59));
            // The rule is the last pixel row of the 24 px title box; with a band of 30 px, 6 px
            // remain before the first row of cells.
            g.fillRect (leftColumn + 6, y + 23, width, 1);
        }
    }

    void Editor::paintGroups (juce::Graphics& g)
    {
        for (const auto& [first, last] : groups)
        {
            const auto& c0 = *controls[first];
            // True for a slider followed by nothing but lone buttons; one later control with a
            // slider, or without a button, makes it false. A group of one is never counted as
            // such.
            bool onlyButtonsFollow = last > first && c0.slider != nullptr;
            for (int i = first + 1; i <= last && onlyButtonsFollow; ++i)
                onlyButtonsFollow = controls[i]->button != nullptr && controls[i]->slider == nullptr;

            // Takes the top and height from the first control and just the x position from the
            // last, so the outline describes a group within a single row.
            const auto outline = GroupOutline { c0.x, c0.y, c0.height, controls[last]->x, onlyButtonsFollow }.path();
            if (g.isClipEmpty())
                continue;

            g.setColour (kCyan.withAlpha ((juce::uint8) 0x08));
            g.fillPath (outline);
            g.setColour (kCyan.withAlpha ((juce::uint8) 0x2e));
            g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }

    void Editor::paintMeter (juce::Graphics& g)
    {
        const auto bounds = meterBounds.toFloat();
        g.setColour (kPanel);
        g.fillRoundedRectangle (bounds, 4.0f);

        // The bar hangs from the panel's top edge.
        const float fraction = meterMax > 0.0f ? juce::jlimit (0.0f, 1.0f, meterValue / meterMax) : 0.0f;
        // The fraction is clamped to 0..1: a value of 6 on a full scale of 24 fills the top
        // quarter, and a full scale of 0 or less leaves the bar empty.
        g.setColour (kCyan);
        g.fillRoundedRectangle (bounds.withHeight (juce::jmax (0.0f, fraction * bounds.getHeight())), 4.0f);

        juce::String value;
        juce::String caption = meterLabel;
        if (meterText)
        {
            // The first line is the value and the rest replaces the caption: "3.2\nPeak" shows 3.2
            // above the bar and Peak below it. Without a line break the fixed label stays.
            const auto text = meterText();
            const int newline = text.indexOfChar ('\n');
            value = newline < 0 ? text : text.substring (0, newline);
            if (newline >= 0)
                caption = text.substring (newline + 1);
        }
        else
        {
            // The sign is turned for display, so a meter value of 6 reads "-6.0 dB" while the bar
            // still grows with the positive number.
            value = juce::String ((double) -meterValue, 1) + " dB";
        }

        // The texts reach 24 px past the bar on both sides: a 22 px bar gets 70 px, the full meter
        // column.
        const float captionWidth = juce::jmax (bounds.getWidth() + 48.0f, 0.0f);
        g.setColour (kCream);
        g.setFont (makeFont (12.0f));
        g.drawText (caption, juce::Rectangle<float> { bounds.getX() - 24.0f, bounds.getBottom() + 2.0f, captionWidth, 16.0f },
                    juce::Justification::centred, true);
        g.drawText (value, juce::Rectangle<float> { bounds.getX() - 24.0f, bounds.getY() - 18.0f, captionWidth, 16.0f },
                    juce::Justification::centred, true);
    }

    //==============================================================================
    void Editor::timerCallback()
    {
        // Paint records the latency it drew, so this repeats until the readout has been painted again.
        if (latencySource() != lastLatency)
            repaint (0, 0, getWidth(), headerBand);

        // Rises show at once, falls decay (about 148 ms at this tick). A NaN reading counts as 0.
        const float reading = juce::jmax (0.0f, meterSource ? meterSource() : 0.0f);
        // A fall from 10 to a steady 0 goes 8, 6.4, 5.12 on successive ticks. The factor works per
        // tick, so changing the refresh period changes the decay time too.
        meterValue = meterValue < reading ? reading : 0.8f * meterValue + 0.2f * reading;

        // The bar with the value text above it and the caption below it.
        repaint (meterBounds.getX() - 30, meterBounds.getY() - 22, juce::jmax (meterBounds.getWidth() + 60, 0),
                 juce::jmax (meterBounds.getHeight() + 44, 0));
    }

    //==============================================================================
    void Editor::setLatencySource (std::function<int()> source)
    {
        // Must be callable: the timer and the header call it without checking for an empty
        // function.
        latencySource = std::move (source);
        lastLatency = -1; // so that the readout is redrawn from the new source
    }

    // Affects all controls with this id that have a slider; buttons and combo boxes are left
    // alone. It sets the rotary fill colour, so a fader's track keeps its own colour while its
    // label changes.
    void Editor::tintControl (const juce::String& paramId, juce::Colour colour)
    {
        for (auto* control : controls)
            if (control->paramId == paramId && control->slider != nullptr)
            {
                control->slider->setColour (juce::Slider::rotarySliderFillColourId, colour);
                control->label.setColour (juce::Label::textColourId, colour);
                control->slider->repaint();
            }
    }

    void Editor::setNeonBackdrop (bool intense)
    {
        // The cache is checked by size alone, so it must be dropped here, or a new intensity at
        // the same size would still show the old picture.
        backdropCache = {};
        const float intensity = intense ? 1.0f : 0.55f;

        // Rendered once at twice the size, so it stays sharp when the window is scaled, then only copied.
        backdrop = [this, intensity] (juce::Graphics& g, juce::Rectangle<int> area) {
            if (area.isEmpty())
                return;

            const int w = area.getWidth() * 2;
            const int h = area.getHeight() * 2;
            // Drawn anew on the first paint and after a change of size; other paints, such as the
            // meter's frequent ones, reuse the image.
            if (! backdropCache.isValid() || backdropCache.getWidth() != w || backdropCache.getHeight() != h)
            {
                backdropCache = juce::Image (juce::Image::ARGB, w, h, true);
                juce::Graphics cache (backdropCache);
                // Moves the area's corner to the origin and then doubles the scale, so the
                // backdrop is painted in editor coordinates: an area of 988 x 308 fills a 1976 x
                // 616 image.
                cache.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (2.0f));
                NeonBackdrop::paint (cache, area.toFloat(), intensity);
            }
            g.drawImage (backdropCache, area.toFloat());
        };
        repaint();
    }
}
