// Nothing: the library only builds the test executables' precompiled headers.
