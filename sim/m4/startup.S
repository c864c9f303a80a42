@ Reset, the vector table, and the moves between the processor's stacks and the world's.

    .syntax unified
    .thumb

    .equ CPACR, 0xE000ED88
    .equ BOARD_TIMER_LINE, 8

    .macro function name
    .section .text.\name, "ax"
    .global \name
    .type \name, %function
\name:
    .endm

@ The core reads its first two vectors at address 0; board_start points it at the real table.
    .section .boot_vectors, "a"
    .word __main_stack_top, Reset_Handler

    .section .vectors, "a"
    .global board_vectors
board_vectors:
    .word __main_stack_top, Reset_Handler
    .word fault_entry, fault_entry, fault_entry, fault_entry, fault_entry
    .word 0, 0, 0, 0
    .word SVC_Handler, interrupt_entry, 0, PendSV_Handler, interrupt_entry
    .rept BOARD_TIMER_LINE
    .word interrupt_entry
    .endr
    .word board_timer_entry
    .rept 31 - BOARD_TIMER_LINE
    .word interrupt_entry
    .endr

function Reset_Handler
    cpsid i
    ldr r0, =CPACR                  @ Turn the FPU on before any compiled code runs.
    mov r1, #0xF << 20
    str r1, [r0]
    dsb
    isb
    ldr r0, =__console_stack_top
    mov sp, r0
    b board_start

@ No fault returns, and an overflow of the main stack may be its cause.
function fault_entry
    ldr r12, =__crash_stack_top
    mov sp, r12
    b board_dispatch

function interrupt_entry
    ldr r12, =board_dispatch
    b rtos_check_interrupted_stack

@ Entering the world is all there is to do: that fires the timers that are due.
function board_timer_entry
    ldr r0, =do_nothing
    ldr r12, =board_enter_world
    b rtos_check_interrupted_stack

function do_nothing
    bx lr

@ void board_enter_world(function, argument): calls board_visit on the world's stack with interrupts
@ masked. It puts nothing on the caller's stack, and restores CONTROL, so that a thread does not
@ come back with a floating-point context that it never asked for.
function board_enter_world
    mrs r3, primask
    cpsid i
    mov r12, sp
    ldr r2, =__world_stack_top
    mov sp, r2
    mrs r2, control
    push {r2, r3, r12, lr}
    bl board_visit
    pop {r2, r3, r12, lr}
    msr control, r2
    mov sp, r12
    msr primask, r3
    isb
    bx lr

@ void board_switch_stack(void** save, void* resume): a null `resume` releases the firmware's reset.
function board_switch_stack
    push {r3-r11, lr}
    vpush {s16-s31}
    str sp, [r0]
    cbz r1, 1f
    mov sp, r1
    vpop {s16-s31}
    pop {r3-r11, pc}

1:  bl board_leave_world
    ldr r0, =__main_stack_top
    mov sp, r0
    movs r0, #0
    msr control, r0
    cpsie i
    isb
    bl main
    udf #0
