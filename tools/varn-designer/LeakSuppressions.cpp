// Font lookup keeps caches that it frees only at program exit, if ever: not our leaks. Built
// into the sanitized designer only, so that drawing a picture does not end in a leak report.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
