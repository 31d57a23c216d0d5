# The bytes of the font package, which the build finds on the assembler's include path.
    .section .rdata$textCheckFonts, "dr"
    .balign 16
    .globl textCheckFontsStart
    .globl textCheckFontsEnd
textCheckFontsStart:
    .incbin "fonts.bin"
textCheckFontsEnd:
