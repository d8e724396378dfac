// The few pieces of the C++ runtime that the installer uses, on the C
// library: without them the static runtime brings its exception machinery,
// demangler and thread layer, which cost size and import calls that the
// oldest Windows lack. Linked into the shipped program only.
#include <windows.h>

#include <cstdlib>
#include <new>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR pszCmdLine, int nShow);

// Allocation failure returns null; every caller checks.
void *operator new(size_t nSize)
{
    return malloc(nSize ? nSize : 1);
}

void *operator new[](size_t nSize)
{
    return malloc(nSize ? nSize : 1);
}

void operator delete(void *p) noexcept
{
    free(p);
}

void operator delete[](void *p) noexcept
{
    free(p);
}

void operator delete(void *p, size_t) noexcept
{
    free(p);
}

void operator delete[](void *p, size_t) noexcept
{
    free(p);
}

extern "C" void __cxa_pure_virtual()
{
    abort();
}

// The linker asks the start-up code to fix up data imported without a
// declaration, which brings the fix-up code and its error reporting (1.5 KB);
// the program imports no data that way (--disable-runtime-pseudo-reloc).
extern "C" __attribute__((used)) void _pei386_runtime_relocator() {}

// The start-up code's hooks that the installer has no use for, so that the
// library pieces behind them stay out (1.5 KB): thread-local storage (no
// variable of the program is one), the C library's floating-point error
// reports and the translation of crashes into C signals, after which Windows
// reports a crash itself.
extern "C" {
__attribute__((used)) int __mingw_initltssuo_force = 0;
__attribute__((used)) int __mingw_initltsdyn_force = 0;
__attribute__((used)) int __mingw_initltsdrot_force = 0;
__attribute__((used)) const PIMAGE_TLS_CALLBACK __dyn_tls_init_callback = nullptr;
__attribute__((used)) int _matherr(struct _exception *)
{
    return 0;
}
__attribute__((used)) void __mingw_setusermatherr(int (*)(struct _exception *)) {}
__attribute__((used)) LONG WINAPI _gnu_exception_handler(EXCEPTION_POINTERS *)
{
    return EXCEPTION_CONTINUE_SEARCH;
}
}

// The program's entry, in place of the start-up code of the C library
// package: that one is built for the Pentium Pro and newer (conditional
// moves in its command-line parsing), and the installer runs on any 486 that
// Windows 95 or NT 3.51 runs on. The C library DLL sets itself up when it is
// loaded; left to do here are what the package's code did for a window
// program: the floating-point unit in its reset state, the static objects'
// constructors (their destructors run from exit), and WinMain's arguments.
extern "C" void __main();
extern "C" void __set_app_type(int);

extern "C" __attribute__((noreturn, force_align_arg_pointer)) void VlmStartup()
{
    __asm__ volatile("fninit");
    __set_app_type(2); // a window program: the C library reports errors in a box
    // The command line without the program's name, quoted or not (bytes
    // above 127 belong to names).
    unsigned char *psz = reinterpret_cast<unsigned char *>(GetCommandLineA());
    bool bQuoted = false;
    for (; *psz > ' ' || (*psz && bQuoted); psz++)
        if (*psz == '"')
            bQuoted = !bQuoted;
    while (*psz && *psz <= ' ')
        psz++;
    STARTUPINFOA si;
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    int nShow = si.dwFlags & STARTF_USESHOWWINDOW ? si.wShowWindow : SW_SHOWDEFAULT;
    __main();
    exit(WinMain(GetModuleHandleA(nullptr), nullptr, reinterpret_cast<char *>(psz), nShow));
}
