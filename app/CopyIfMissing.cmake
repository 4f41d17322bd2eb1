# cmake -DSRC=file -DDST=file -P CopyIfMissing.cmake
# Copies SRC to DST unless DST exists: a user's own settings are never replaced.
# A settings file holding an API key is readable by its owner only.
if(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
  file(STRINGS "${DST}" key REGEX "^Key=.+")
  if(key)
    file(CHMOD "${DST}" PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
endif()
