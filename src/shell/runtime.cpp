// The few pieces of the C++ runtime that the installer uses, on the C
// library: without them the static runtime brings its exception machinery,
// demangler and thread layer, which cost size and import calls that the
// oldest Windows lack. Linked into the shipped program only.
#include <cstdlib>
#include <new>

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
