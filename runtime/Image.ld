/* The layout of the firmware images: code, read-only data, data, zeroed data, resources and base relocations. There
   is no loader of DLLs and no C runtime, so nothing of theirs is laid out. */
SECTIONS
{
    . = SIZEOF_HEADERS;
    . = ALIGN(__section_alignment__);
    .text __image_base__ + (__section_alignment__ < 0x1000 ? . : __section_alignment__) :
    {
        *(.text) *(SORT(.text$*)) *(.text.*)
    }
    .rdata BLOCK(__section_alignment__) :
    {
        *(.rdata) *(SORT(.rdata$*))
    }
    .data BLOCK(__section_alignment__) :
    {
        *(.data) *(SORT(.data$*))
    }
    .pdata BLOCK(__section_alignment__) : { *(.pdata*) }
    .xdata BLOCK(__section_alignment__) : { *(.xdata*) }
    .bss BLOCK(__section_alignment__) :
    {
        *(.bss) *(SORT(.bss$*)) *(COMMON)
    }
    .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
    {
        KEEP(*(.rsrc)) KEEP(*(.rsrc$*))
    }
    .reloc BLOCK(__section_alignment__) :
    {
        *(.reloc)
    }
    /DISCARD/ :
    {
        *(.debug*) *(.drectve) *(.note.GNU-stack) *(.gnu.lto_*) *(.eh_frame*)
        /* The compiler lists here what registers the destructors of constinit globals to run at exit. An image never
           exits that way, so they are dropped with it. Constructors proper cannot occur: the hosted build of the same
           sources forbids them. */
        *(.ctors) *(.ctors.*) *(.dtors) *(.dtors.*)
    }
}
