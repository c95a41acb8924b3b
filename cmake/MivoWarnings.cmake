# Compiler warnings for the project's own code: -Wall -Wextra on every target we
# define, and -Werror with MIVO_WERROR. Code that Qt's tools generate into
# targets of their own (compiled QML, resources, type registrations) is not ours
# to fix and keeps the compiler's defaults.
function(mivo_add_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(target MATCHES "(_qmlcache|_resources_[0-9]+|_qmltyperegistration|_tooling)$")
      continue()
    endif()
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(MIVO_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    mivo_add_warnings(${subdir})
  endforeach()
endfunction()
