# Seconds each test took on two cores (ctest reads this; a name that is not a test is passed over).
foreach(entry IN ITEMS
    "Worker.AHandshakeThatFailsAbortsTheStart=23"
    "RealEngineReview.ClosingTheWindowEndsARunningReview=21"
    "startup.reviewed_game_screenshot=17"
    "RealEngineReview.TogaJudgesTheScholarsMate=13"
    "startup.offline_first_run=10"
    "RealEngine.ClosingDuringTheHandshakeClosesOnceItEnds=9"
    "PuzzleDbDownloadTest.EveryBrokenDownloadFailsWithATextAndLeavesNoPuzzleFile=8"
    "EngineDownload.AStalledTransferFailsAfterTheTimeOut=8"
    "RealEngineReview.TheHandlersReviewGivesUpOnASilentEngine=8"
    "Explorer.TwoCrawlersAndTheGuiWritingAtOnceLeaveOneCompleteFile=8"
    "Explorer.CrawlerWalksBreadthFirstThreeMovesThreePliesWithPauses=7"
    "Trainer.TheReplyIsDrawnWithoutRegardToTheWeights=6"
    "startup.main_layout_screenshot=4"
    "startup.window_and_default_settings=2")
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 seconds)
  set_tests_properties("${name}" PROPERTIES COST ${seconds})
endforeach()
