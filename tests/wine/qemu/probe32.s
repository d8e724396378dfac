# The smallest i386 Linux program: exits with status 32. It tells whether
# this machine runs 32-bit x86 code (natively or through a registered
# emulator); a kernel or hypervisor without the CPU mode refuses to exec it.
    .globl _start
_start:
    movl $1, %eax       # exit
    movl $32, %ebx      # status
    int $0x80
