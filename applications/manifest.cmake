# Everything that starts with the system, and every command of the shell. The build turns each list
# into a table, in the order given here. Stacks are in bytes.

# Services are started from top to bottom, and none is waited for.
#       function                thread               application id     stack

# Start hooks then run from top to bottom. One that waits holds up those below it.
#          function

# Shell commands each run in a thread of their own.
#             name              function                  stack
