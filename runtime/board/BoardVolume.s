# The bytes of the board's own volume, board.fv, which the build finds on the assembler's include path.
    .section .rdata$boardVolume, "dr"
    .balign 4096
    .globl embeddedBoardVolumeStart
    .globl embeddedBoardVolumeEnd
embeddedBoardVolumeStart:
    .incbin "board.fv"
embeddedBoardVolumeEnd:
