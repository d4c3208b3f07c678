@echo off
rem Opens the APU panel live in the bench, with the offset server on a
rem thread, from this folder. Further options are passed on: --sound, a
rem --scenario FILE, a --panel of one's own, opened instead of the APU
rem panel, ...
setlocal
cd /d "%~dp0"
set panel=--panel Panel\panel.cfg
for %%a in (%*) do if /i "%%~a"=="--panel" set panel=
panel_host.exe %panel% --gauges Gauges --window --server --out Output %*
