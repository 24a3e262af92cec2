# Run by CPack in the package's staging directory, before the Debian package is
# made from it: the manual pages and the changelog compressed, and the licence
# as the copyright file, where Debian's tools look for them.
set(root "${CPACK_TEMPORARY_DIRECTORY}/usr/share")
foreach(file man/man8/vantorix.8 man/man1/vantorix-sample.1 doc/vantorix/changelog)
  execute_process(COMMAND gzip -9nf "${root}/${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(RENAME "${root}/doc/vantorix/LICENSE" "${root}/doc/vantorix/copyright")
