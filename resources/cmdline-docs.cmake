# Writes the manual page and the bash completion from the program's own help texts, so neither
# can drift from what `vellumar --help` says. Run at build time:
#   cmake -DPROGRAM=<vellumar> -DVERSION=<x.y.z.w> -DTEMPLATE=<vellumar.bash.in> -DMAN=<out.1>
#         -DCOMPLETION=<out.bash> -P cmdline-docs.cmake

function(help_of out)
  execute_process(COMMAND "${PROGRAM}" ${ARGN} --help OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (${rc}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# roff: backslashes, minus signs (so options copy as typed), lines that would read as requests.
function(roff_text out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "Usage: vellumar fetch [options] [PART...|PROJECT]" -> synopsis line, and the rest of the help.
function(split_usage text usage_out body_out)
  string(REGEX MATCH "^Usage: ([^\n]*)\n" usage "${text}")
  set(usage "${CMAKE_MATCH_1}")
  string(LENGTH "Usage: ${usage}\n" skip)
  string(SUBSTRING "${text}" ${skip} -1 body)
  set(${usage_out} "${usage}" PARENT_SCOPE)
  set(${body_out} "${body}" PARENT_SCOPE)
endfunction()

# The long options a help text lists, and those of them that take a value.
function(options_of text all_out valued_out)
  string(REGEX MATCHALL "\n  (-[A-Za-z], )?--[a-z][a-z-]*( <[^>]+>)?" lines "${text}")
  set(all "")
  set(valued "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "--[a-z][a-z-]*" name "${line}")
    list(APPEND all "${name}")
    if(line MATCHES "<")
      list(APPEND valued "${name}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(${all_out} "${all}" PARENT_SCOPE)
  set(${valued_out} "${valued}" PARENT_SCOPE)
endfunction()

help_of(top_help)
string(REGEX MATCHALL "\n  [a-z]+  +[A-Z]" command_lines "${top_help}")
set(commands "")
foreach(line IN LISTS command_lines)
  string(REGEX MATCH "[a-z]+" name "${line}")
  list(APPEND commands "${name}")
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no commands in ${PROGRAM} --help")
endif()

split_usage("${top_help}" usage body)
roff_text(body "${body}")
roff_text(usage_roff "${usage}")
set(synopsis ".B vellumar\n${usage_roff}\n")
string(REPLACE "vellumar " "" synopsis "${synopsis}")
set(sections "")
options_of("${top_help}" window_options valued_options)
set(command_cases "")
foreach(command IN LISTS commands)
  help_of(command_help ${command})
  split_usage("${command_help}" command_usage command_body)
  string(REPLACE "vellumar ${command} " "" command_usage "${command_usage}")
  roff_text(command_usage "${command_usage}")
  roff_text(command_body "${command_body}")
  string(APPEND synopsis ".br\n.B vellumar ${command}\n${command_usage}\n")
  string(APPEND sections ".SS vellumar ${command}\n.nf\n${command_body}\n.fi\n")
  options_of("${command_help}" options valued)
  list(APPEND valued_options ${valued})
  list(JOIN options " " options)
  string(APPEND command_cases "        ${command}) options=\"${options}\" ;;\n")
endforeach()
list(REMOVE_DUPLICATES valued_options)

file(WRITE "${MAN}" ".TH VELLUMAR 1 \"\" \"Vellumar ${VERSION}\" \"User Commands\"
.SH NAME
vellumar \\- find and fetch component datasheets
.SH SYNOPSIS
${synopsis}.SH DESCRIPTION
.nf
${body}
.fi
.SH COMMANDS
${sections}.SH SEE ALSO
The README of the program describes the window, the data folder and its files.
")

list(JOIN commands " " COMMANDS)
list(JOIN window_options " " WINDOW_OPTIONS)
list(JOIN valued_options "|" VALUE_OPTIONS)
set(COMMAND_CASES "${command_cases}")
configure_file("${TEMPLATE}" "${COMPLETION}" @ONLY)
