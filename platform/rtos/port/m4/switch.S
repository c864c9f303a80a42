@ The context switch and the stack checks; port.cpp explains them.

    .syntax unified
    .thumb

    .macro function name
    .global \name
    .type \name, %function
\name:
    .endm

    .section .text.rtos_port, "ax"

@ Starts the task in r4, and takes the main stack back from `main`.
function SVC_Handler
    ldr sp, =__main_stack_top
    movs r0, #0
    msr basepri, r0
    mov r0, r4
    b resume_task

function PendSV_Handler
    mrs r0, psp
    tst lr, #0x10
    it eq
    vstmdbeq r0!, {s16-s31}
    stmdb r0!, {r4-r11, lr}
    bl rtos_switch_task
resume_task:
    ldrd r1, r2, [r0]               @ Task::context and Task::stack
    ldmia r1!, {r4-r11, lr}
    tst lr, #0x10
    it eq
    vldmiaeq r1!, {s16-s31}
    msr psp, r1
    ldr r0, =rtos_stack_limit
    str r2, [r0]
    bx lr

@ The caller has pushed its lr, which this pops. Only r12 and the flags may change.
function __gnu_mcount_nc
    ldr r12, =rtos_stack_limit
    ldr r12, [r12]
    cmp sp, r12
    blo rtos_overflow
    mov r12, lr
    pop {lr}
    bx r12

@ The first step of every interrupt. It goes on at r12, and keeps r0.
function rtos_check_interrupted_stack
    mrs r1, psp
    ldr r2, =rtos_stack_limit
    ldr r2, [r2]
    cmp r1, r2
    blo rtos_overflow
    bx r12

function rtos_overflow
    cpsid i
    ldr sp, =__crash_stack_top
    b rtos_report_overflow
