@echo off
rem Opens the APU panel live in the bench, with the offset server on a
rem thread, from this folder. Further options are passed on: --sound, a
rem --scenario FILE, another --panel before this one's ...
cd /d "%~dp0"
panel_host.exe --panel Panel\panel.cfg --gauges Gauges --window --server --out Output %*
