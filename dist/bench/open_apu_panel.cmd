@echo off
rem Opens the APU panel live in the bench, with the offset server on a
rem thread, from this folder. Further options are passed on: --sound, a
rem --scenario FILE (Output\session_1\live.txt shows that session again,
rem its files in a new Output\session_N), a --panel of one's own, opened
rem instead of the APU panel, ... Each session writes Output\session_N.
setlocal
cd /d "%~dp0"
set panel=--panel Panel\panel.cfg
for %%a in (%*) do if /i "%%~a"=="--panel" set panel=
panel_host.exe %panel% --gauges Gauges --window --server --out Output %*
