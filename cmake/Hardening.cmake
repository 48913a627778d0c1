# Debian's hardening for what we ship: every relocation resolved and made
# read-only at start-up, and no .comment section (the compiler's version
# strings are of no use in a shipped binary). Not under the sanitizers,
# whose runtimes are loaded their own way.
function(scrkiv_hardened target)
  if(SCRKIV_SANITIZE)
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>)
endfunction()
