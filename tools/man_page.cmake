# Writes one manual page for installing: the source's header line (.TH NAME 1 DATE "Ornatex
# companions" ...) gets the project's version, and the page is compressed.
# cmake -DSOURCE=page.1 -DOUT=page.1.gz -DVERSION=1.0.0 -DGZIP=gzip -P man_page.cmake
file(READ ${SOURCE} page)
string(REPLACE "\"Ornatex companions\"" "\"Ornatex companions ${VERSION}\"" page "${page}")
get_filename_component(dir ${OUT} DIRECTORY)
get_filename_component(name ${OUT} NAME_WLE)
file(MAKE_DIRECTORY ${dir})
file(WRITE ${dir}/${name} "${page}")
execute_process(COMMAND ${GZIP} -9nf ${dir}/${name} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${dir}/${name}")
endif()
