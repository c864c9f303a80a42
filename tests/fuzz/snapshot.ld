/* Gathers the static data of the firmware, the world and the targets. See snapshot.h. */
SECTIONS {
    .board : {
        . = ALIGN(64);
        board_data_start = .;
        EXCLUDE_FILE(*libclang_rt* *crt*.o */qelo-fuzz.objects.dir/*) *(.data .data.* .bss .bss.*)
        *(.dma_descriptors board_data)
        . = ALIGN(64);
        board_data_end = .;
    }
} INSERT AFTER .data;
