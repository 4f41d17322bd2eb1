# cmake -DSRC=file -DDST=file -P CopyIfMissing.cmake
# Copies SRC to DST unless DST exists: a user's own settings are never replaced.
if(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
