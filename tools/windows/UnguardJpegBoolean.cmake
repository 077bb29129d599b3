# Copies libjpeg-turbo's generated jconfig.h from IN to OUT with its
# `boolean` typedef made unconditional (see build-deps.sh for why).
file (READ "${IN}" text)
set (guarded "#ifndef __RPCNDR_H__            /* don't conflict if rpcndr.h already read */\ntypedef unsigned char boolean;\n#endif\n")
string (FIND "${text}" "${guarded}" at)
if (at EQUAL -1)
    message (FATAL_ERROR "${IN}: the guarded boolean typedef was not found")
endif()
string (REPLACE "${guarded}" "typedef unsigned char boolean;\n" text "${text}")
file (WRITE "${OUT}" "${text}")
