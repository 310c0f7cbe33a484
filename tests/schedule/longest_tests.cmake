# Seconds each entry took with four at a time on two cores (ctest reads this file; a name that is not
# an entry is passed over).
foreach(entry IN ITEMS
    "RealEngineReview=47"
    "Worker=29"
    "startup.reviewed_game_screenshot=24"
    "Explorer=22"
    "Screens/ScreenFits (1 of 3)=21"
    "Screens/ScreenFits (2 of 3)=21"
    "Screens/ScreenFits (3 of 3)=21"
    "RealEngine=20"
    "startup.offline_first_run=14"
    "EngineDownload=9"
    "Trainer=9"
    "PuzzleDbDownloadTest=9"
    "LabelsQt=8"
    "Closing=7"
    "BoardView=6"
    "Screens/ToolbarFits (1 of 2)=6"
    "Screens/ToolbarFits (2 of 2)=6"
    "startup.main_layout_screenshot=5"
    "startup.window_and_default_settings=3")
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 seconds)
  set_tests_properties("${name}" PROPERTIES COST ${seconds})
endforeach()
