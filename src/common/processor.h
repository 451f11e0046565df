#pragma once
// Whether the engine's code written for one kind of processor is built. ORLENZ_X86_64_PATHS is 1
// where the build is for x86-64 and the CMake option ORLENZ_PORTABLE is off: the number writer
// then uses SSE2 (which every x86-64 processor has) and AVX-512 where the processor has it, and
// the designer's search is built for several x86-64 levels, the one for the processor chosen as
// the program starts. Otherwise (another processor, or ORLENZ_PORTABLE) every rule is built once
// in code for no processor in particular, which gives the same numbers and texts bit for bit:
// the tests hold every way a build has to the same references.

#if defined(__x86_64__) && !defined(ORLENZ_PORTABLE)
#define ORLENZ_X86_64_PATHS 1
#else
#define ORLENZ_X86_64_PATHS 0
#endif
