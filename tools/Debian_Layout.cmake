# Run by CPack in the package's staging directory, before the Debian package is
# made from it: the manual page compressed and the licence as the copyright
# file, where Debian's tools look for them.
set(root "${CPACK_TEMPORARY_DIRECTORY}/usr/share")
execute_process(COMMAND gzip -9nf "${root}/man/man8/vantorix.8" COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${root}/doc/vantorix/LICENSE" "${root}/doc/vantorix/copyright")
