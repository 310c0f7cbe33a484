# Velmora interface texts: English.
# The ids are fixed by the program; only the texts are translated.

## Side-panel tabs

search = Search & Puzzles
settings = Settings
current_puzzle = Current Puzzle

## Search tab

min_rating = Minimum rating
max_rating = Maximum rating
min_popularity = Minimum popularity
tactics_theme = Tactical theme
in_opening = In the opening
variation = Variation
side = Side
any = Any
white = White
black = Black
promotion_piece = Promotion piece
btn_search = Search
themes_all = All themes
any_opening = Any opening

## Settings tab

engine_path = Engine path
select = Select
pgn_path = PGN database path
piece_theme = Piece set
board_theme = Board theme
language = Language
pdf_number_of_pages = Number of PDF pages
get_first_puzzles1 = Get the first
get_first_puzzles2 = puzzles
save = Save
error_reading_config = Could not open the settings file.
error_saving = Error saving the settings.
settings_saved = Settings saved.
settings_file_kept_bad = The settings file could not be read in full; it was kept as settings.json.bad.
settings_file_unreadable = The settings file could not be read; it is left as it is, and settings are not saved to it.

## Language names

english = English
portuguese = Portuguese
spanish = Spanish
french = French
chinese = Chinese
dutch = Dutch

## Current-puzzle tab; the four counters are followed directly by their number

puzzle_link = Puzzle link
copy = Copy
open = Open
fen = FEN
rating = Rating:{" "}
rd = Rating deviation:{" "}
popularity = Popularity:{" "}
times_played = Times played:{" "}
themes = Themes
url = Game link
screenshot = Screenshot
export_pdf_btn = Export PDF
export_pgn = Export PGN
no_puzzle = No puzzle loaded.

## Puzzle solving and search results

white_to_move = White to move
black_to_move = Black to move
correct_move = Correct! Keep going.
correct_puzzle = Puzzle solved!
all_puzzles_done = You have solved all the puzzles!
wrong_move_white_play = Wrong move. White to play, try again.
wrong_move_black_play = Wrong move. Black to play, try again.
no_puzzle_found = No puzzles found.
use_search = Use the search tab to find puzzles.

## Puzzle-database dialog

db_not_found = Puzzle database not found
do_you_wanna_download = Do you want to download the Lichess puzzle database?
download_size_info = The download is about 250 MB and takes about 1 GB once unpacked.
downloading = Downloading...
download_btn = Download
puzzle_file_by_hand = Without a network connection, put the decompressed Lichess puzzle file (CSV) at this path and start Velmora again:

## Piece words of move texts (Nf3, e8=Q)

king = K
queen = Q
rook = R
bishop = B
knight = N

## PDF captions: puzzle number, this text, then the opponent's move. The PDF text font has no accents,
# so the Latin-script captions stay plain ASCII.

pdf_white_to_move = . White to move after ...
pdf_black_to_move = . Black to move after{" "}

## Puzzle themes, by their key in the puzzle file

opening = Opening
middlegame = Middlegame
endgame = Endgame
rookEndgame = Rook endgame
bishopEndgame = Bishop endgame
pawnEndgame = Pawn endgame
knightEndgame = Knight endgame
queenEndgame = Queen endgame
queenRookEndgame = Queen and rook endgame
advancedPawn = Advanced pawn
attackingF2F7 = Attacking f2 or f7
capturingDefender = Capture the defender
discoveredAttack = Discovered attack
doubleCheck = Double check
exposedKing = Exposed king
fork = Fork
hangingPiece = Hanging piece
kingsideAttack = Kingside attack
pin = Pin
queensideAttack = Queenside attack
sacrifice = Sacrifice
skewer = Skewer
trappedPiece = Trapped piece
attraction = Attraction
clearance = Clearance
defensiveMove = Defensive move
deflection = Deflection
interference = Interference
intermezzo = Intermezzo
quietMove = Quiet move
xRayAttack = X-ray attack
zugzwang = Zugzwang
mate = Checkmate
mateIn1 = Mate in 1
mateIn2 = Mate in 2
mateIn3 = Mate in 3
mateIn4 = Mate in 4
mateIn5 = Mate in 5 or more
anastasiaMate = Anastasia's mate
arabianMate = Arabian mate
backRankMate = Back rank mate
balestraMate = Balestra mate
blindSwineMate = Blind swine mate
bodenMate = Boden's mate
cornerMate = Corner mate
doubleBishopMate = Double bishop mate
dovetailMate = Dovetail mate
hookMate = Hook mate
killBoxMate = Kill box mate
pillsburysMate = Pillsbury's mate
morphysMate = Morphy's mate
operaMate = Opera mate
triangleMate = Triangle mate
vukovicMate = Vuković mate
smotheredMate = Smothered mate
castling = Castling
enPassant = En passant
promotion = Promotion
underPromotion = Underpromotion
equality = Equality
advantage = Advantage
crushing = Crushing
oneMove = One-move puzzle
short = Short puzzle
long = Long puzzle
veryLong = Very long puzzle
master = Master games
masterVsMaster = Master vs master games
superGM = Super GM games

## Opening families, by their opening tag in the puzzle file

Sicilian_Defense = Sicilian Defense
French_Defense = French Defense
Queens_Pawn_Game = Queen's Pawn Game
Italian_Game = Italian Game
Caro-Kann_Defense = Caro-Kann Defense
Scandinavian_Defense = Scandinavian Defense
Queens_Gambit_Declined = Queen's Gambit Declined
English_Opening = English Opening
Ruy_Lopez = Ruy Lopez
Indian_Defense = Indian Defense
Scotch_Game = Scotch Game
Russian_Game = Russian Game
Philidor_Defense = Philidor Defense
Modern_Defense = Modern Defense
Four_Knights_Game = Four Knights Game
Kings_Gambit_Accepted = King's Gambit Accepted
Zukertort_Opening = Zukertort Opening
Bishops_Opening = Bishop's Opening
Slav_Defense = Slav Defense
Pirc_Defense = Pirc Defense
Kings_Pawn_Game = King's Pawn Game
Vienna_Game = Vienna Game
Queens_Gambit_Accepted = Queen's Gambit Accepted
Kings_Indian_Defense = King's Indian Defense
Benoni_Defense = Benoni Defense
Nimzowitsch_Defense = Nimzowitsch Defense
Alekhine_Defense = Alekhine Defense
Nimzo-Larsen_Attack = Nimzo-Larsen Attack
Horwitz_Defense = Horwitz Defense
Kings_Gambit_Declined = King's Gambit Declined
Owen_Defense = Owen Defense
Bird_Opening = Bird Opening
Dutch_Defense = Dutch Defense
Nimzo-Indian_Defense = Nimzo-Indian Defense
Vant_Kruijs_Opening = Van't Kruijs Opening
Semi-Slav_Defense = Semi-Slav Defense
Center_Game = Center Game
Hungarian_Opening = Hungarian Opening
Three_Knights_Opening = Three Knights Opening
Ponziani_Opening = Ponziani Opening
Englund_Gambit = Englund Gambit
Grunfeld_Defense = Grünfeld Defense
Blackmar-Diemer_Gambit = Blackmar-Diemer Gambit
Elephant_Gambit = Elephant Gambit
Polish_Opening = Polish Opening
Danish_Gambit = Danish Gambit
Kings_Indian_Attack = King's Indian Attack
Trompowsky_Attack = Trompowsky Attack
English_Defense = English Defense
Grob_Opening = Grob Opening
Rapport-Jobava_System = Rapport-Jobava System
Tarrasch_Defense = Tarrasch Defense
Catalan_Opening = Catalan Opening
Reti_Opening = Réti Opening
Queens_Indian_Defense = Queen's Indian Defense
London_System = London System

## Variations, by their full tag in the puzzle file

Any_Variation = Any variation
Sicilian_Defense_Bowdler_Attack = Sicilian Defense: Bowdler Attack
Sicilian_Defense_Old_Sicilian = Sicilian Defense: Old Sicilian
Sicilian_Defense_Closed = Sicilian Defense: Closed
Sicilian_Defense_Najdorf_Variation = Sicilian Defense: Najdorf Variation
Sicilian_Defense_Alapin_Variation = Sicilian Defense: Alapin Variation
Sicilian_Defense_Modern_Variations = Sicilian Defense: Modern Variations
Sicilian_Defense_Smith-Morra_Gambit = Sicilian Defense: Smith-Morra Gambit
Sicilian_Defense_McDonnell_Attack = Sicilian Defense: McDonnell Attack
Sicilian_Defense_Open = Sicilian Defense: Open
Sicilian_Defense_Taimanov_Variation = Sicilian Defense: Taimanov Variation
Sicilian_Defense_French_Variation = Sicilian Defense: French Variation
Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack = Sicilian Defense: Nyezhmetdinov-Rossolimo Attack
Sicilian_Defense_Accelerated_Dragon = Sicilian Defense: Accelerated Dragon
Sicilian_Defense_Dragon_Variation = Sicilian Defense: Dragon Variation
Sicilian_Defense_Kan_Variation = Sicilian Defense: Kan Variation
Sicilian_Defense_Lowenthal_Variation = Sicilian Defense: Löwenthal Variation
Sicilian_Defense_Lasker-Pelikan_Variation = Sicilian Defense: Lasker-Pelikan Variation
Sicilian_Defense_Four_Knights_Variation = Sicilian Defense: Four Knights Variation
Sicilian_Defense_OKelly_Variation = Sicilian Defense: O'Kelly Variation
Sicilian_Defense_Smith-Morra_Gambit_Accepted = Sicilian Defense: Smith-Morra Gambit Accepted
Sicilian_Defense_Grand_Prix_Attack = Sicilian Defense: Grand Prix Attack
Sicilian_Defense_Hyperaccelerated_Fianchetto = Sicilian Defense: Hyperaccelerated Fianchetto
Sicilian_Defense_Hyperaccelerated_Dragon = Sicilian Defense: Hyperaccelerated Dragon
Sicilian_Defense_Delayed_Alapin_Variation = Sicilian Defense: Delayed Alapin Variation
Sicilian_Defense_Wing_Gambit = Sicilian Defense: Wing Gambit
Sicilian_Defense_Classical_Variation = Sicilian Defense: Classical Variation
Sicilian_Defense_Staunton-Cochrane_Variation = Sicilian Defense: Staunton-Cochrane Variation
Sicilian_Defense_Marshall_Gambit = Sicilian Defense: Marshall Gambit
Sicilian_Defense_Scheveningen_Variation = Sicilian Defense: Scheveningen Variation
Sicilian_Defense_Smith-Morra_Gambit_Declined = Sicilian Defense: Smith-Morra Gambit Declined
French_Defense_Advance_Variation = French Defense: Advance Variation
French_Defense_Knight_Variation = French Defense: Knight Variation
French_Defense_Exchange_Variation = French Defense: Exchange Variation
French_Defense_Tarrasch_Variation = French Defense: Tarrasch Variation
French_Defense_Normal_Variation = French Defense: Normal Variation
French_Defense_Winawer_Variation = French Defense: Winawer Variation
French_Defense_Rubinstein_Variation = French Defense: Rubinstein Variation
French_Defense_Classical_Variation = French Defense: Classical Variation
French_Defense_La_Bourdonnais_Variation = French Defense: La Bourdonnais Variation
French_Defense_Queens_Knight = French Defense: Queen's Knight
French_Defense_Kings_Indian_Attack = French Defense: King's Indian Attack
French_Defense_Steiner_Variation = French Defense: Steiner Variation
French_Defense_Two_Knights_Variation = French Defense: Two Knights Variation
Queens_Pawn_Game_Accelerated_London_System = Queen's Pawn Game: Accelerated London System
Queens_Pawn_Game_Chigorin_Variation = Queen's Pawn Game: Chigorin Variation
Queens_Pawn_Game_Zukertort_Variation = Queen's Pawn Game: Zukertort Variation
Queens_Pawn_Game_London_System = Queen's Pawn Game: London System
Queens_Pawn_Game_Colle_System = Queen's Pawn Game: Colle System
Queens_Pawn_Game_Symmetrical_Variation = Queen's Pawn Game: Symmetrical Variation
Queens_Pawn_Game_Levitsky_Attack = Queen's Pawn Game: Levitsky Attack
Queens_Pawn_Game_Krause_Variation = Queen's Pawn Game: Krause Variation
Queens_Pawn_Game_Torre_Attack = Queen's Pawn Game: Torre Attack
Italian_Game_Two_Knights_Defense = Italian Game: Two Knights Defense
Italian_Game_Classical_Variation = Italian Game: Classical Variation
Italian_Game_Giuoco_Pianissimo = Italian Game: Giuoco Pianissimo
Italian_Game_Anti-Fried_Liver_Defense = Italian Game: Anti-Fried Liver Defense
Italian_Game_Giuoco_Piano = Italian Game: Giuoco Piano
Italian_Game_Evans_Gambit = Italian Game: Evans Gambit
Italian_Game_Scotch_Gambit = Italian Game: Scotch Gambit
Italian_Game_Blackburne-Kostic_Gambit = Italian Game: Blackburne-Kostić Gambit
Italian_Game_Hungarian_Defense = Italian Game: Hungarian Defense
Caro-Kann_Defense_Advance_Variation = Caro-Kann Defense: Advance Variation
Caro-Kann_Defense_Exchange_Variation = Caro-Kann Defense: Exchange Variation
Caro-Kann_Defense_Classical_Variation = Caro-Kann Defense: Classical Variation
Caro-Kann_Defense_Two_Knights_Attack = Caro-Kann Defense: Two Knights Attack
Caro-Kann_Defense_Panov_Attack = Caro-Kann Defense: Panov Attack
Caro-Kann_Defense_Hillbilly_Attack = Caro-Kann Defense: Hillbilly Attack
Caro-Kann_Defense_Accelerated_Panov_Attack = Caro-Kann Defense: Accelerated Panov Attack
Caro-Kann_Defense_Maroczy_Variation = Caro-Kann Defense: Maróczy Variation
Caro-Kann_Defense_Tartakower_Variation = Caro-Kann Defense: Tartakower Variation
Caro-Kann_Defense_Karpov_Variation = Caro-Kann Defense: Karpov Variation
Scandinavian_Defense_Mieses-Kotroc_Variation = Scandinavian Defense: Mieses-Kotroč Variation
Scandinavian_Defense_Modern_Variation = Scandinavian Defense: Modern Variation
Scandinavian_Defense_Main_Line = Scandinavian Defense: Main Line
Scandinavian_Defense_Gubinsky-Melts_Defense = Scandinavian Defense: Gubinsky-Melts Defense
Scandinavian_Defense_Icelandic-Palme_Gambit = Scandinavian Defense: Icelandic-Palme Gambit
Scandinavian_Defense_Panov_Transfer = Scandinavian Defense: Panov Transfer
Queens_Gambit_Declined_Marshall_Defense = Queen's Gambit Declined: Marshall Defense
Queens_Gambit_Declined_Albin_Countergambit = Queen's Gambit Declined: Albin Countergambit
Queens_Gambit_Declined_Exchange_Variation = Queen's Gambit Declined: Exchange Variation
Queens_Gambit_Declined_Modern_Variation = Queen's Gambit Declined: Modern Variation
Queens_Gambit_Declined_Chigorin_Defense = Queen's Gambit Declined: Chigorin Defense
Queens_Gambit_Declined_Ragozin_Defense = Queen's Gambit Declined: Ragozin Defense
Queens_Gambit_Declined_Queens_Knight_Variation = Queen's Gambit Declined: Queen's Knight Variation
Queens_Gambit_Declined_Baltic_Defense = Queen's Gambit Declined: Baltic Defense
Queens_Gambit_Declined_Normal_Defense = Queen's Gambit Declined: Normal Defense
Queens_Gambit_Declined_Three_Knights_Variation = Queen's Gambit Declined: Three Knights Variation
Queens_Gambit_Declined_Harrwitz_Attack = Queen's Gambit Declined: Harrwitz Attack
Queens_Gambit_Declined_Semi-Tarrasch_Defense = Queen's Gambit Declined: Semi-Tarrasch Defense
Queens_Gambit_Declined_Tarrasch_Defense = Queen's Gambit Declined: Tarrasch Defense
English_Opening_Kings_English_Variation = English Opening: King's English Variation
English_Opening_Symmetrical_Variation = English Opening: Symmetrical Variation
English_Opening_Anglo-Indian_Defense = English Opening: Anglo-Indian Defense
English_Opening_Agincourt_Defense = English Opening: Agincourt Defense
English_Opening_Anglo-Scandinavian_Defense = English Opening: Anglo-Scandinavian Defense
English_Opening_Caro-Kann_Defensive_System = English Opening: Caro-Kann Defensive System
Ruy_Lopez_Morphy_Defense = Ruy Lopez: Morphy Defense
Ruy_Lopez_Berlin_Defense = Ruy Lopez: Berlin Defense
Ruy_Lopez_Steinitz_Defense = Ruy Lopez: Steinitz Defense
Ruy_Lopez_Classical_Variation = Ruy Lopez: Classical Variation
Ruy_Lopez_Exchange_Variation = Ruy Lopez: Exchange Variation
Ruy_Lopez_Bird_Variation = Ruy Lopez: Bird Variation
Ruy_Lopez_Cozio_Defense = Ruy Lopez: Cozio Defense
Ruy_Lopez_Schliemann_Defense = Ruy Lopez: Schliemann Defense
Ruy_Lopez_Closed = Ruy Lopez: Closed
Ruy_Lopez_Open = Ruy Lopez: Open
Ruy_Lopez_Marshall_Attack = Ruy Lopez: Marshall Attack
Indian_Defense_Budapest_Defense = Indian Defense: Budapest Defense
Indian_Defense_Normal_Variation = Indian Defense: Normal Variation
Indian_Defense_London_System = Indian Defense: London System
Scotch_Game_Scotch_Gambit = Scotch Game: Scotch Gambit
Scotch_Game_Classical_Variation = Scotch Game: Classical Variation
Scotch_Game_Schmidt_Variation = Scotch Game: Schmidt Variation
Scotch_Game_Goring_Gambit = Scotch Game: Göring Gambit
Russian_Game_Stafford_Gambit = Russian Game: Stafford Gambit
Russian_Game_Italian_Variation = Russian Game: Italian Variation
Russian_Game_Three_Knights_Game = Russian Game: Three Knights Game
Russian_Game_Modern_Attack = Russian Game: Modern Attack
Russian_Game_Classical_Attack = Russian Game: Classical Attack
Kings_Gambit_Accepted_MacLeod_Defense = King's Gambit Accepted: MacLeod Defense
Kings_Gambit_Accepted_Fischer_Defense = King's Gambit Accepted: Fischer Defense
Kings_Gambit_Accepted_Kings_Knights_Gambit = King's Gambit Accepted: King's Knight's Gambit
Kings_Gambit_Accepted_Bishops_Gambit = King's Gambit Accepted: Bishop's Gambit
Kings_Gambit_Accepted_Cunningham_Defense = King's Gambit Accepted: Cunningham Defense
Kings_Gambit_Accepted_Modern_Defense = King's Gambit Accepted: Modern Defense
Kings_Gambit_Accepted_Schallopp_Defense = King's Gambit Accepted: Schallopp Defense
Slav_Defense_Exchange_Variation = Slav Defense: Exchange Variation
Slav_Defense_Three_Knights_Variation = Slav Defense: Three Knights Variation
Slav_Defense_Modern_Line = Slav Defense: Modern Line
Slav_Defense_Quiet_Variation = Slav Defense: Quiet Variation
Vienna_Game_Vienna_Gambit = Vienna Game: Vienna Gambit
Vienna_Game_Stanley_Variation = Vienna Game: Stanley Variation
Vienna_Game_Max_Lange_Defense = Vienna Game: Max Lange Defense
Queens_Gambit_Accepted_Old_Variation = Queen's Gambit Accepted: Old Variation
Queens_Gambit_Accepted_Central_Variation = Queen's Gambit Accepted: Central Variation
Kings_Indian_Defense_Normal_Variation = King's Indian Defense: Normal Variation
Kings_Indian_Defense_Orthodox_Variation = King's Indian Defense: Orthodox Variation
Kings_Indian_Defense_Fianchetto_Variation = King's Indian Defense: Fianchetto Variation
Kings_Indian_Defense_Samisch_Variation = King's Indian Defense: Sämisch Variation
Kings_Indian_Defense_Four_Pawns_Attack = King's Indian Defense: Four Pawns Attack
Benoni_Defense_Old_Benoni = Benoni Defense: Old Benoni
Benoni_Defense_Benoni_Gambit_Accepted = Benoni Defense: Benoni Gambit Accepted
Benoni_Defense_French_Benoni = Benoni Defense: French Benoni
Benoni_Defense_Modern_Variation = Benoni Defense: Modern Variation
Kings_Gambit_Declined_Queens_Knight_Defense = King's Gambit Declined: Queen's Knight Defense
Kings_Gambit_Declined_Falkbeer_Countergambit = King's Gambit Declined: Falkbeer Countergambit
Kings_Gambit_Declined_Classical_Variation = King's Gambit Declined: Classical Variation
Grunfeld_Defense_Exchange_Variation = Grünfeld Defense: Exchange Variation
Grunfeld_Defense_Three_Knights_Variation = Grünfeld Defense: Three Knights Variation
