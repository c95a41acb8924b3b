# Runs the demo show generator twice and checks that everything but the random
# key (and the package enciphered with it) comes out byte for byte the same.
foreach(run a b)
  file(REMOVE_RECURSE ${WORK_DIR}/${run})
  execute_process(COMMAND ${GENERATOR} ${WORK_DIR}/${run} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The generator failed (${result}).")
  endif()
endforeach()
foreach(file show.json AlbumArtwork.jpg songs/1.mid songs/2.mid songs/2A.mid songs/10.mid)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/a/${file} ${WORK_DIR}/b/${file}
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${file} differs between two runs of the generator.")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
