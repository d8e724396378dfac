// The few pieces of the C++ runtime that the installer uses, on the C
// library: without them the static runtime brings its exception machinery,
// demangler and thread layer, which cost size and import calls that the
// oldest Windows lack. Linked into the shipped program only.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "runmode.h"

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

// The library package's start-up objects define atexit (the C library DLL
// exports it as data only); the static objects' destructors are registered
// with it. The program links without those objects, so it is here, on the
// DLL's _onexit, as theirs is.
extern "C" int __cdecl atexit(void(__cdecl *pfn)())
{
    return _onexit(reinterpret_cast<_onexit_t>(pfn)) ? 0 : -1;
}

// The static objects' constructors and, at exit, destructors, from the tables
// the linker lays out (__CTOR_LIST__, __DTOR_LIST__: -1, the functions, 0).
// Constructors run last first, as the package's start-up runs them.
extern "C" void (*__CTOR_LIST__[])();
extern "C" void (*__DTOR_LIST__[])();

static void RunStaticDestructors()
{
    for (void (**p)() = __DTOR_LIST__ + 1; *p; p++)
        (*p)();
}

static void RunStaticConstructors()
{
    void (**p)() = __CTOR_LIST__ + 1;
    while (*p)
        p++;
    while (--p > __CTOR_LIST__)
        (*p)();
    atexit(RunStaticDestructors);
}

// The program's entry, in place of the start-up code of the C library
// package: that one is built for the Pentium Pro and newer (conditional
// moves in its command-line parsing), and the installer runs on any 486 that
// Windows 95 or NT 3.51 runs on. The C library DLL sets itself up when it is
// loaded; left to do here are what the package's code did for a window
// program: the floating-point unit in its reset state, the static objects'
// constructors (their destructors run from exit), and WinMain's arguments.
extern "C" void __set_app_type(int);

extern "C" __attribute__((noreturn, force_align_arg_pointer)) void VlmStartup()
{
    __asm__ volatile("fninit");
    __set_app_type(2); // a window program: the C library reports errors in a box
    STARTUPINFOA si;
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    int nShow = si.dwFlags & STARTF_USESHOWWINDOW ? si.wShowWindow : SW_SHOWDEFAULT;
    RunStaticConstructors();
    exit(WinMain(GetModuleHandleA(nullptr), nullptr,
                 const_cast<char *>(ArgumentsOf(GetCommandLineA())), nShow));
}
