# Reads the PE headers and symbol table of MODULE with OBJDUMP: exactly the VST3
# entry points must be exported, every imported DLL must be a Windows system DLL,
# and the spectra's transforms must come from the statically linked FFTW. Any SEND_ERROR makes the script, and so the
# test, fail.
cmake_minimum_required (VERSION 3.22)

include ("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ToolOutput.cmake")

tool_output (headers "${OBJDUMP}" -p)

# Nothing of the static libraries may be exported: a host that loads its own
# FFTW must not resolve against ours.
set (entries GetPluginFactory InitDll ExitDll)
# The export names are listed after "[Ordinal/Name Pointer] Table", up to the
# next blank line.
string (FIND "${headers}" "[Ordinal/Name Pointer] Table\n" start)
if (start EQUAL -1)
    message (FATAL_ERROR "no export name table found: unexpected objdump output")
endif()
string (SUBSTRING "${headers}" ${start} -1 names)
string (FIND "${names}" "\n\n" end)
string (SUBSTRING "${names}" 0 ${end} names)
string (REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" export_lines "${names}")
set (exported "")
foreach (line IN LISTS export_lines)
    string (REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${line}")
    list (APPEND exported "${name}")
    if (NOT name IN_LIST entries)
        message (SEND_ERROR "exports ${name}, which is not a VST3 entry point")
    endif()
endforeach()
foreach (entry IN LISTS entries)
    if (entry IN_LIST exported)
        message (STATUS "exports ${entry}")
    else()
        message (SEND_ERROR "${entry} is not exported")
    endif()
endforeach()

string (REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if (NOT imports)
    message (SEND_ERROR "no imports found: unexpected objdump output")
endif()
foreach (line IN LISTS imports)
    string (REPLACE "DLL Name: " "" dll "${line}")
    string (TOLOWER "${dll}" dll)
    # MinGW's runtimes, the image codecs and FFTW would have to ship beside the module.
    if (dll MATCHES "^lib|^zlib|mingw|pthread|fftw")
        message (SEND_ERROR "imports the non-system DLL ${dll}")
    else()
        message (STATUS "imports ${dll}")
    endif()
endforeach()

# The spectra plan and run their transforms with these FFTW functions, and
# fftwf_have_simd_avx comes with FFTW's AVX codelets. The module keeps its symbol
# table, so their presence is the proof.
tool_output (symbols "${OBJDUMP}" -t)
foreach (symbol fftwf_plan_dft_r2c_1d fftwf_execute fftwf_have_simd_avx)
    if (symbols MATCHES " ${symbol}\n")
        message (STATUS "contains ${symbol}")
    else()
        message (SEND_ERROR "${symbol} is not in the module: its transforms do not run on FFTW")
    endif()
endforeach()
