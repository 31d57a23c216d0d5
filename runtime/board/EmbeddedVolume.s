# The bytes of setup.fv, which the build finds on the assembler's include path.
    .section .rdata$setupVolume, "dr"
    .balign 4096
    .globl embeddedSetupVolumeStart
    .globl embeddedSetupVolumeEnd
embeddedSetupVolumeStart:
    .incbin "setup.fv"
embeddedSetupVolumeEnd:
