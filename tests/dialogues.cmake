# The table of dialogues: standard input in, exact standard output bytes and
# exit status out. Each row is one dialogue(); PLOTTERS names the stand-in
# plotters it runs with (record when none is named), WINDOWS_PLOTTERS those
# that only the Windows program meets, whose command tries pgnuplot, then
# gnuplot. STREAM starts the program with a standard stream closed
# (stdin_closed, stdout_closed): POSIX systems only. WINDOW marks the one
# row whose input and output the real-window tests reuse. Both the test
# list and the driver read this file, with this schema:
set(dialogue_flags WINDOW)
set(dialogue_values INPUT OUTPUT STATUS STREAM)
set(dialogue_lists PLOTTERS WINDOWS_PLOTTERS)

# The stand-in plotters (standin_plotter.sh, and standin_plotter.cpp on
# Windows, with the same modes), one row each:
#   MODE      what PLOT_STANDIN tells the stand-in (none: it records and ends)
#   STANDINS  the names it is installed under; PLATFORM is the plotting
#             command's own (gnuplot, or pgnuplot on Windows); none: nothing
#             is installed
#   RECORDS   the one that must have received the plot line, or none
#   STAYS     it is still there after the run, which must not wait for it,
#             nor let a reader of its output wait
#   STRACE    what strace does to the program: delay_spawn holds it up until
#             the command is gone, fail_pipe makes the pipe fail,
#             count_waits counts the slices of its bounded wait; native
#             builds with strace only
#   RUNS      runs of the row (RUNS_EMULATED under an emulator), for races
set(plotter_flags STAYS)
set(plotter_values MODE RECORDS STRACE RUNS RUNS_EMULATED DOES)
set(plotter_lists STANDINS)
plotter(record STANDINS PLATFORM RECORDS PLATFORM
  DOES "copies what it gets to a file, which must be the plot line, and notes its signal state: SIGPIPE neither ignored nor blocked")
plotter(late MODE late STANDINS PLATFORM RECORDS PLATFORM
  DOES "the same, ending a second after its input: the run waits")
plotter(lingering MODE linger STANDINS PLATFORM RECORDS PLATFORM STAYS
  DOES "reads the line and stays, as a plotter does while its window is open; the run goes on after at most 5 s")
plotter(stubborn MODE stubborn STANDINS PLATFORM RECORDS none STAYS
  DOES "stays without reading; the same")
plotter(stubborn_counted MODE stubborn STANDINS PLATFORM RECORDS none STAYS STRACE count_waits
  DOES "the same, with the program's waits counted: the bound is 100 slices of 50 ms")
plotter(missing STANDINS none RECORDS none
  DOES "no plotting command on the search path at all")
plotter(deaf MODE deaf STANDINS PLATFORM RECORDS none RUNS 25 RUNS_EMULATED 3
  DOES "exits at once without reading; run many times, for the race")
plotter(deaf_late MODE deaf STANDINS PLATFORM RECORDS none STRACE delay_spawn
  DOES "the same, with the program held up until the command is gone")
plotter(no_pipe STANDINS none RECORDS none STRACE fail_pipe
  DOES "the pipe itself cannot be made")
plotter(gnuplot_only STANDINS gnuplot RECORDS gnuplot
  DOES "Windows: only gnuplot.exe is there, and gets the line")
plotter(both STANDINS pgnuplot gnuplot RECORDS pgnuplot
  DOES "Windows: pgnuplot.exe and gnuplot.exe: only pgnuplot runs")

set(L "left number\n")
set(R "right number\n")
set(AGAIN "suuji wo nyuuryoku site kudasai\n")
set(ENDED "nyuuryoku ga owarimasita\n")
set(RANGE "error ,han-i wo minaosite kudasai \n\n")
set(LIMIT "not syusoku\n")
set(BYE "end, input moji-key and enter-key, wo osite kudasai\nsyuuryou simasu, input key ")

string(REPEAT "abcdefghij" 15 long_word)
string(SUBSTRING "${long_word}" 0 99 long_word_kept)

# Converged roots.
dialogue(converges_4_5 WINDOW INPUT "4\n5\nowari\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}owari" STATUS 0
  PLOTTERS record late lingering stubborn stubborn_counted missing deaf deaf_late no_pipe
  WINDOWS_PLOTTERS gnuplot_only both)
dialogue(bounds_reversed INPUT "5\n4\nowari\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}owari" STATUS 0)
dialogue(converges_0_10 INPUT "0\n10\nw\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(converges_wide_1e12 INPUT "-1e12\n1e12\nw\n"
  OUTPUT "${L}${R}kai 4.119829\n${BYE}w" STATUS 0)
dialogue(converges_widest_1e308 INPUT "-1e308\n1e308\nw\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(already_narrow_runs_one_pass INPUT "4.119828\n4.1198285\nw\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(hexadecimal_bounds INPUT "0x4p0\n0x1.4p2\nw\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
# The first midpoint, (16 - 2^-61) / 2, rounds by a carry out of an
# all-ones significand.
dialogue(midpoint_rounds_up_to_a_power_of_two INPUT "16\n-0x1p-61\nw\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(carriage_returns_in_input INPUT "4\r\n5\r\nw\r\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}w" STATUS 0)

# No change of sign: the range error, then the closing prompt, status 0.
dialogue(range_error_0_1 INPUT "0\n1\nw\n"
  OUTPUT "${L}${R}${RANGE}${BYE}w" STATUS 0 PLOTTERS record missing)
dialogue(range_error_equal_bounds INPUT "3\n3\nw\n"
  OUTPUT "${L}${R}${RANGE}${BYE}w" STATUS 0)
dialogue(range_error_both_huge INPUT "1e308\n1e308\nw\n"
  OUTPUT "${L}${R}${RANGE}${BYE}w" STATUS 0)
dialogue(range_error_narrow_without_root INPUT "4\n4.0000005\nw\n"
  OUTPUT "${L}${R}${RANGE}${BYE}w" STATUS 0)

# Infinite and NaN bounds run to the pass limit, status 1.
dialogue(limit_right_infinite INPUT "4\ninf\nw\n"
  OUTPUT "${L}${R}${LIMIT}${BYE}w" STATUS 1 PLOTTERS record missing)
dialogue(limit_left_minus_infinity INPUT "-inf\n5\nw\n"
  OUTPUT "${L}${R}${LIMIT}${BYE}w" STATUS 1)
dialogue(limit_no_root_yet_no_range_error INPUT "10\ninfinity\nw\n"
  OUTPUT "${L}${R}${LIMIT}${BYE}w" STATUS 1)
dialogue(limit_both_infinite INPUT "inf\ninf\nw\n"
  OUTPUT "${L}${R}${LIMIT}${BYE}w" STATUS 1)
dialogue(limit_nan_bound INPUT "nan\n5\nw\n"
  OUTPUT "${L}${R}${LIMIT}${BYE}w" STATUS 1)
dialogue(limit_number_beyond_range INPUT "4\n1e999\nw\n"
  OUTPUT "${L}${R}${LIMIT}${BYE}w" STATUS 1)

# Where the numbers and the closing word stand in the input.
dialogue(both_bounds_on_one_line INPUT "4 5\nw\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(word_on_the_number_line INPUT "4\n5 owari\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}owari" STATUS 0)
dialogue(everything_on_one_line_no_line_end INPUT "4 5 owari"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}owari" STATUS 0)
dialogue(only_the_first_word_is_echoed INPUT "4\n5\nfirst second\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}first" STATUS 0)
dialogue(word_echoed_as_typed INPUT "4\n5\nA1-b_2.!?\"'#\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}A1-b_2.!?\"'#" STATUS 0)
dialogue(empty_lines_before_the_word INPUT "4\n5\n\n\n  \t\nw\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(long_word_cut_at_99 INPUT "4\n5\n${long_word}\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}${long_word_kept}" STATUS 0)
dialogue(input_ends_at_closing_prompt INPUT "4\n5\n"
  OUTPUT "${L}${R}kai 4.119828\n${BYE}" STATUS 0)
dialogue(input_ends_after_range_error INPUT "0 1"
  OUTPUT "${L}${R}${RANGE}${BYE}" STATUS 0)
dialogue(input_ends_after_pass_limit INPUT "4 inf"
  OUTPUT "${L}${R}${LIMIT}${BYE}" STATUS 1)

# Bounds that do not read as numbers are asked for again.
dialogue(unreadable_left INPUT "abc\n4\n5\nw\n"
  OUTPUT "${L}${AGAIN}${L}${R}kai 4.119828\n${BYE}w" STATUS 0
  PLOTTERS record missing)
dialogue(unreadable_rest_of_a_number INPUT "4abc\n5\nw\n"
  OUTPUT "${L}${R}${AGAIN}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(unreadable_with_carriage_returns INPUT "abc\r\n4\r\n5\r\nw\r\n"
  OUTPUT "${L}${AGAIN}${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(unreadable_twice_whole_line_dropped INPUT "x\ny 7 z\n4\n5\nw\n"
  OUTPUT "${L}${AGAIN}${L}${AGAIN}${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
# The line is dropped up to its line feed: past a lone carriage return, and
# past the blank after a word that the conversion has held.
dialogue(unreadable_line_with_a_lone_carriage_return INPUT "abc\rdef\n4\n5\nw\n"
  OUTPUT "${L}${AGAIN}${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(unreadable_word_then_a_number_on_its_line INPUT "in 5\n4\n5\nw\n"
  OUTPUT "${L}${AGAIN}${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
# The start of an infinity or a NaN alone on its line: the conversion takes
# the line end with it, and still only that line is dropped.
set(partial_words i in infi infinit n na -i +n N IN nA)
foreach(word IN LISTS partial_words)
  string(REPLACE "-" "minus_" id "${word}")
  string(REPLACE "+" "plus_" id "${id}")
  dialogue(start_of_a_word_alone_${id} INPUT "${word}\n4\n5\nw\n"
    OUTPUT "${L}${AGAIN}${L}${R}kai 4.119828\n${BYE}w" STATUS 0)
endforeach()
dialogue(start_of_a_word_at_the_right_bound INPUT "4\nna\n5\nw\n"
  OUTPUT "${L}${R}${AGAIN}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(start_of_a_word_after_a_number INPUT "4infi\n5\nw\n"
  OUTPUT "${L}${R}${AGAIN}${R}kai 4.119828\n${BYE}w" STATUS 0)
dialogue(start_of_a_word_then_the_input_ends INPUT "4\nin"
  OUTPUT "${L}${R}${ENDED}${BYE}" STATUS 2)

# Input that ends while a bound is wanted: no root, status 2.
dialogue(input_empty INPUT ""
  OUTPUT "${L}${ENDED}${BYE}" STATUS 2 PLOTTERS record missing)
dialogue(input_blank_only INPUT " \n\n\t"
  OUTPUT "${L}${ENDED}${BYE}" STATUS 2)
dialogue(input_ends_at_right_bound INPUT "4\n"
  OUTPUT "${L}${R}${ENDED}${BYE}" STATUS 2)
dialogue(input_ends_inside_unreadable_bound INPUT "4\nxyz"
  OUTPUT "${L}${R}${ENDED}${BYE}" STATUS 2)
dialogue(input_ends_after_unreadable_line INPUT "xyz\n"
  OUTPUT "${L}${AGAIN}${L}${ENDED}${BYE}" STATUS 2)
dialogue(input_ends_after_two_unreadable_lines INPUT "x\ny\n"
  OUTPUT "${L}${AGAIN}${L}${AGAIN}${L}${ENDED}${BYE}" STATUS 2)

# Whatever standard streams the program starts with, the plotter gets its
# line (a closed input would otherwise hand the pipe descriptor 0).
# With no plotter to read it, the line must not come back as input.
dialogue(plot_line_with_input_closed STREAM stdin_closed INPUT "4\n5\nw\n"
  OUTPUT "${L}${ENDED}${BYE}" STATUS 2 PLOTTERS record missing)
dialogue(plot_line_with_output_closed STREAM stdout_closed INPUT "4\n5\nw\n"
  OUTPUT "" STATUS 0)
