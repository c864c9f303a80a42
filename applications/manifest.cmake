# Everything that starts with the system, and every command of the shell. The build turns each list
# into a table, in the order given here. Stacks are in bytes.

# Services are started from top to bottom, and none is waited for.
#       function                thread               application id     stack
service(cli_intercom_srv        CliIntercomSrv       cli_intercom       2048)
service(intercom_watchdog_srv   IntercomWatchdogSrv  intercom_watchdog  512)
service(intercom_srv            IntercomSrv          intercom           2048)
service(input_srv               InputSrv             input              1024)
service(tls_crypto_server_init  TlsCryptoServer      tls_crypto_server  1024)
service(wifi_srv                WifiSrv              wifi               4096)
service(status_lights_srv       StatusLightsSrv      status_lights      1024)
service(ble_srv                 BleSrv               ble                4096)
service(matter_srv              MatterSrv            matter             8192)

# Start hooks then run from top to bottom. One that waits holds up those below it.
#          function
start_hook(cli_on_system_start)
start_hook(startup_dfu_hook_on_system_start)
start_hook(network_on_system_start)
start_hook(crypto_backup_server_init)
start_hook(nvm_on_system_start)
start_hook(sl_info_on_system_start)

# Shell commands each run in a thread of their own.
#             name              function                  stack
shell_command(ble_ibeacon       ble_ibeacon_command       2048)
shell_command(top               cli_command_top           2048)
shell_command(ble_usart_echo    ble_usart_echo_command    2048)
shell_command(wifi_rf_test      wifi_rf_test_command      2048)
shell_command(wifi_calibration  wifi_calibration_command  2048)
shell_command(wifi_cli_test     wifi_cli_test_command     2048)
shell_command(free_blocks       cli_command_free_blocks   2048)
shell_command(uptime            cli_command_uptime        2048)
shell_command(nvm_test          nvm_test_command          2048)
shell_command(crypto_test       crypto_test_command       4096)
shell_command(ble_per_test      ble_per_test_command      2048)
shell_command(echo              cli_command_echo          2048)
shell_command(crypto            crypto_command            4096)
shell_command(free              cli_command_free          2048)
shell_command(log               cli_command_log           2048)
shell_command(ble_test          ble_test_command          2048)
shell_command(crash             crash_cli_command         2048)
