# Copies a text file with CRLF line ends, as a Windows editor of the
# simulator's era needs them: cmake -DIN=... -DOUT=... -P to_crlf.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
