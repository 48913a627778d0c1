# Writes CHANGELOG.md as a Debian changelog, newest entry first:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DMAINTAINER="Name <mail>" -P DebianChangelog.cmake
# Each "## VERSION - YYYY-MM-DD[ HH:MM]" heading (UTC) starts an entry; its "- " items
# become "  * " items, their continuation lines indented to match.
file(STRINGS ${INPUT} lines ENCODING UTF-8)
set(out "")
set(entry_open FALSE)

function(rfc2822_date iso result)
  execute_process(COMMAND date -u -R -d "${iso} UTC" OUTPUT_VARIABLE date
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${result} "${date}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][^ ]*) - ([0-9]+-[0-9]+-[0-9]+( [0-9]+:[0-9]+)?)")
    if(entry_open)
      string(APPEND out "\n -- ${MAINTAINER}  ${entry_date}\n\n")
    endif()
    rfc2822_date(${CMAKE_MATCH_2} entry_date)
    string(APPEND out "scrkiv (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    set(entry_open TRUE)
  elseif(entry_open AND line MATCHES "^- (.*)")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(entry_open AND line MATCHES "^  +(.*)")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(entry_open)
  string(APPEND out "\n -- ${MAINTAINER}  ${entry_date}\n")
endif()
file(WRITE ${OUTPUT} "${out}")
