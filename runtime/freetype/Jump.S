// setjmp and longjmp for the Microsoft x64 calling convention: the buffer comes in rcx, the value in edx.
// The layout is FreestandingJumpBuffer's: rbx, rbp, rdi, rsi, rsp, r12, r13, r14, r15, rip, then xmm6 to xmm15.

    .text

    .globl FreestandingSetjmp
FreestandingSetjmp:
    mov %rbx, 0x00(%rcx)
    mov %rbp, 0x08(%rcx)
    mov %rdi, 0x10(%rcx)
    mov %rsi, 0x18(%rcx)
    lea 8(%rsp), %rdx  // the caller's stack pointer once this call has returned
    mov %rdx, 0x20(%rcx)
    mov %r12, 0x28(%rcx)
    mov %r13, 0x30(%rcx)
    mov %r14, 0x38(%rcx)
    mov %r15, 0x40(%rcx)
    mov (%rsp), %rdx
    mov %rdx, 0x48(%rcx)
    movups %xmm6, 0x50(%rcx)
    movups %xmm7, 0x60(%rcx)
    movups %xmm8, 0x70(%rcx)
    movups %xmm9, 0x80(%rcx)
    movups %xmm10, 0x90(%rcx)
    movups %xmm11, 0xa0(%rcx)
    movups %xmm12, 0xb0(%rcx)
    movups %xmm13, 0xc0(%rcx)
    movups %xmm14, 0xd0(%rcx)
    movups %xmm15, 0xe0(%rcx)
    xor %eax, %eax
    ret

    .globl FreestandingLongjmp
FreestandingLongjmp:
    mov %edx, %eax
    test %eax, %eax
    jnz 1f
    inc %eax  // a jump must not look like the first return
1:
    mov 0x00(%rcx), %rbx
    mov 0x08(%rcx), %rbp
    mov 0x10(%rcx), %rdi
    mov 0x18(%rcx), %rsi
    mov 0x28(%rcx), %r12
    mov 0x30(%rcx), %r13
    mov 0x38(%rcx), %r14
    mov 0x40(%rcx), %r15
    movups 0x50(%rcx), %xmm6
    movups 0x60(%rcx), %xmm7
    movups 0x70(%rcx), %xmm8
    movups 0x80(%rcx), %xmm9
    movups 0x90(%rcx), %xmm10
    movups 0xa0(%rcx), %xmm11
    movups 0xb0(%rcx), %xmm12
    movups 0xc0(%rcx), %xmm13
    movups 0xd0(%rcx), %xmm14
    movups 0xe0(%rcx), %xmm15
    mov 0x20(%rcx), %rsp
    jmp *0x48(%rcx)

#ifdef __ELF__
    .section .note.GNU-stack, "", %progbits
#endif
