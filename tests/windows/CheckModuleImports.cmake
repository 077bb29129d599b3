# Reads the PE headers and symbol table of MODULE with OBJDUMP: exactly the VST3
# entry points must be exported, every imported DLL must be a Windows system DLL,
# and the spectra's transforms must come from the statically linked FFTW. Any
# SEND_ERROR makes the script, and so the test, fail.
