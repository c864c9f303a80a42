/* The chip's memory map, moved to where the emulated board has memory. What belongs to sim/ lies
   apart, in the .sim_* sections. */

MEMORY {
    BOOT        (rx)  : ORIGIN = 0x00000000, LENGTH = 8       /* the rest of 1 MB is null's */
    FLASH       (rx)  : ORIGIN = 0x00100000, LENGTH = 1M
    SIM_FLASH   (rx)  : ORIGIN = 0x00200000, LENGTH = 2M
    RAM         (rwx) : ORIGIN = 0x20000000, LENGTH = 169576
    HEAP        (rw)  : ORIGIN = 0x20029668, LENGTH = 156568
    DMA         (rw)  : ORIGIN = 0x2004FC00, LENGTH = 1K
    STACK_GUARD (r)   : ORIGIN = 0x20050000, LENGTH = 64K     /* the MPU forbids it */
    STACKS      (rw)  : ORIGIN = 0x20060000, LENGTH = 4K
    SIM_RAM     (rw)  : ORIGIN = 0x21000000, LENGTH = 16M
}

ENTRY(Reset_Handler)

SECTIONS {
    .sim_boot : { KEEP(*(.boot_vectors)) } > BOOT

    /* The linker gives each input section to the first rule that matches it, so the world's come
       first. The C library's allocator serves only the world. */
    .sim_text : {
        sim/*(.text* .rodata*)
        *libc.a:*mallocr.o(.text*)
        *libc.a:*freer.o(.text*)
    } > SIM_FLASH

    .sim_data : ALIGN(8) {
        __sim_data_start = .;
        sim/*(.data*)
        *libc.a:*mallocr.o(.data*)
        . = ALIGN(4);
        __sim_data_end = .;
    } > SIM_RAM AT > SIM_FLASH
    __sim_data_load = LOADADDR(.sim_data);

    .sim_bss (NOLOAD) : ALIGN(8) {
        __sim_bss_start = .;
        sim/*(.bss*)
        *libc.a:*mallocr.o(.bss*)
        . = ALIGN(8);
        __sim_bss_end = .;
        . += 64K;
        __console_stack_top = .;
        . += 64K;
        __world_stack_top = .;
    } > SIM_RAM AT > SIM_RAM
    __sim_heap_start = .;
    __sim_heap_end = ORIGIN(SIM_RAM) + LENGTH(SIM_RAM);

    .text : {
        KEEP(*(.vectors))
        *(.text* .rodata*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*) .init_array))
        __init_array_end = .;
    } > FLASH

    /* The emulator translates a page of code again whenever it is written to, so no variable shares
       a page with this code. */
    .ram_code : ALIGN(8) {
        __ram_code_start = .;
        /* What runs while the flash has no clock; tools/check-ram-code finds it here. */
        __ram_only_code_start = .;
        *(.ram_code.only)
        __ram_only_code_end = .;
        *(.ram_code*)
        . = ALIGN(4);
        __ram_code_end = .;
    } > RAM AT > FLASH
    __ram_code_load = LOADADDR(.ram_code);

    .data ALIGN(1K) : {
        __data_start = .;
        *(.data*)
        . = ALIGN(4);
        __data_end = .;
    } > RAM AT > FLASH
    __data_load = LOADADDR(.data);

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    } > RAM AT > RAM

    .dma_descriptors (NOLOAD) : { *(.dma_descriptors) } > DMA

    __heap_start = ORIGIN(HEAP);
    __stack_guard_start = ORIGIN(STACK_GUARD);

    /* The kernel's stack check relies on every stack but a thread's lying above the heap. */
    .stacks (NOLOAD) : {
        __main_stack_bottom = .;
        . += 512;
        __main_stack_top = .;
        . += 1024;
        __crash_stack_top = .;
    } > STACKS

    /DISCARD/ : { *(.ARM.exidx* .ARM.extab* .fini_array*) }
}
