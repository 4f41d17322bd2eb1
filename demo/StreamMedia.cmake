# Makes the demo's stream media with ffmpeg: a few seconds of a moving test
# picture at three heights, each an MPEG-TS file of its own without sound,
# and the sound (a tone) in a file of its own, as sites serve them.
# Run as: cmake -DFFMPEG=... -DOUT=folder -DSECONDS=n -P StreamMedia.cmake
file(MAKE_DIRECTORY "${OUT}")
foreach(variant 360:300 720:800 1080:1500)
  string(REPLACE ":" ";" parts "${variant}")
  list(GET parts 0 height)
  list(GET parts 1 rate)
  math(EXPR width "${height} * 16 / 9")
  math(EXPR buffer "${rate} * 2")
  execute_process(
    COMMAND "${FFMPEG}" -v error -nostdin -y -f lavfi
            -i "testsrc2=size=${width}x${height}:rate=30:duration=${SECONDS}"
            -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 -b:v ${rate}k -maxrate ${rate}k
            -bufsize ${buffer}k -f mpegts "${OUT}/v${height}.ts"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ffmpeg could not make the ${height}-line stream")
  endif()
endforeach()
execute_process(
  COMMAND "${FFMPEG}" -v error -nostdin -y -f lavfi
          -i "sine=frequency=440:duration=${SECONDS}:sample_rate=44100"
          -c:a aac -b:a 64k -f mpegts "${OUT}/audio.ts"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ffmpeg could not make the sound stream")
endif()
