# Copies the program's data files from SRC to DST (script mode: cmake -DSRC=... -DDST=... -P).
if(EXISTS "${SRC}")
  file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
