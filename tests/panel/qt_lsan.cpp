// Leak reports the widget tests leave to the libraries below Qt: fontconfig's caches and the
// bus library's connection data are kept for the process's life on purpose.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
