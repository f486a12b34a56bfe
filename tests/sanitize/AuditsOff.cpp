#include "FileAudit.h"
#include "RealtimeAudit.h"

// Sanitizer builds: the runtime owns the heap, lock and file calls, so the audits stand aside
// and count nothing.
const bool FileAudit::available = false;
void FileAudit::start() noexcept {}
long FileAudit::stop() noexcept { return 0; }

RealtimeAudit::Scope::Scope() noexcept {}
RealtimeAudit::Scope::~Scope() = default;
RealtimeAudit::Counts RealtimeAudit::Scope::counts() const noexcept { return {}; }
