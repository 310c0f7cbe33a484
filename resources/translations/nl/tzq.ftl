# Velmora interface texts: Dutch.
# The ids are fixed by the program; only the texts are translated.

## Side-panel tabs

search = Zoeken en puzzels
settings = Instellingen
current_puzzle = Huidige puzzel

## Search tab

min_rating = Minimale rating
max_rating = Maximale rating
min_popularity = Minimale populariteit
tactics_theme = Tactisch thema
in_opening = In de opening
variation = Variant
side = Kleur
any = Willekeurig
white = Wit
black = Zwart
promotion_piece = Promotiestuk
btn_search = Zoeken
themes_all = Alle thema's
any_opening = Elke opening

## Settings tab

engine_path = Pad naar de engine
select = Kiezen
pgn_path = Pad naar de PGN-database
piece_theme = Stukkenset
board_theme = Bordthema
language = Taal
pdf_number_of_pages = Aantal pagina's in de pdf
get_first_puzzles1 = Haal de eerste
get_first_puzzles2 = puzzels op
save = Opslaan
error_reading_config = Kan het instellingenbestand niet openen.
error_saving = Fout bij het opslaan van de instellingen.
settings_saved = Instellingen opgeslagen.
settings_file_kept_bad = Het instellingenbestand kon niet volledig worden gelezen; het is bewaard als settings.json.bad.
settings_file_unreadable = Het instellingenbestand kon niet worden gelezen; het blijft zoals het is en de instellingen worden er niet in opgeslagen.

## Language names

english = Engels
portuguese = Portugees
spanish = Spaans
french = Frans
chinese = Chinees
dutch = Nederlands

## Current-puzzle tab; the four counters are followed directly by their number

puzzle_link = Puzzellink
copy = Kopiëren
open = Openen
fen = FEN
rating = Rating:{" "}
rd = Ratingafwijking:{" "}
popularity = Populariteit:{" "}
times_played = Aantal keer gespeeld:{" "}
themes = Thema's
url = Partijlink
screenshot = Schermafbeelding
export_pdf_btn = Pdf exporteren
export_pgn = PGN exporteren
no_puzzle = Geen puzzel geladen.

## Puzzle solving and search results

white_to_move = Wit aan zet
black_to_move = Zwart aan zet
correct_move = Goed zo! Ga door.
correct_puzzle = Puzzel opgelost!
all_puzzles_done = Je hebt alle puzzels opgelost!
wrong_move_white_play = Verkeerde zet. Wit aan zet, probeer het opnieuw.
wrong_move_black_play = Verkeerde zet. Zwart aan zet, probeer het opnieuw.
no_puzzle_found = Geen puzzels gevonden.
use_search = Gebruik het zoektabblad om puzzels te vinden.

## Puzzle-database dialog

db_not_found = Puzzeldatabase niet gevonden
do_you_wanna_download = Wil je de puzzeldatabase van Lichess downloaden?
download_size_info = De download is ongeveer 250 MB en neemt uitgepakt ongeveer 1 GB in beslag.
downloading = Bezig met downloaden...
download_btn = Downloaden
puzzle_file_by_hand = Zonder netwerkverbinding zet je het uitgepakte Lichess-puzzelbestand (CSV) op dit pad en start je Velmora opnieuw:

## Piece words of move texts (Nf3, e8=Q)

king = K
queen = D
rook = T
bishop = L
knight = P

## PDF captions: puzzle number, this text, then the opponent's move. The PDF text font has no accents,
# so the Latin-script captions stay plain ASCII.

pdf_white_to_move = . Wit aan zet na ...
pdf_black_to_move = . Zwart aan zet na{" "}

## Puzzle themes, by their key in the puzzle file

opening = Opening
middlegame = Middenspel
endgame = Eindspel
rookEndgame = Toreneindspel
bishopEndgame = Lopereindspel
pawnEndgame = Pionneneindspel
knightEndgame = Paardeneindspel
queenEndgame = Dame-eindspel
queenRookEndgame = Eindspel met dame en toren
advancedPawn = Opgerukte pion
attackingF2F7 = Aanval op f2 of f7
capturingDefender = De verdediger slaan
discoveredAttack = Aftrekaanval
doubleCheck = Dubbelschaak
exposedKing = Blootgestelde koning
fork = Vork
hangingPiece = Hangend stuk
kingsideAttack = Aanval op de koningsvleugel
pin = Penning
queensideAttack = Aanval op de damevleugel
sacrifice = Offer
skewer = Spies
trappedPiece = Gevangen stuk
attraction = Lokken
clearance = Vrijmaken
defensiveMove = Verdedigende zet
deflection = Afleiding
interference = Onderbreking
intermezzo = Tussenzet
quietMove = Stille zet
xRayAttack = Röntgenaanval
zugzwang = Zetdwang
mate = Mat
mateIn1 = Mat in 1
mateIn2 = Mat in 2
mateIn3 = Mat in 3
mateIn4 = Mat in 4
mateIn5 = Mat in 5 of meer
anastasiaMate = Anastasia-mat
arabianMate = Arabisch mat
backRankMate = Mat op de onderste rij
balestraMate = Balestra-mat
blindSwineMate = Blindezwijnenmat
bodenMate = Mat van Boden
cornerMate = Hoekmat
doubleBishopMate = Mat met twee lopers
dovetailMate = Zwaluwstaartmat
hookMate = Haakmat
killBoxMate = Doosmat
pillsburysMate = Mat van Pillsbury
morphysMate = Mat van Morphy
operaMate = Operamat
triangleMate = Driehoeksmat
vukovicMate = Mat van Vuković
smotheredMate = Stikmat
castling = Rokade
enPassant = En passant
promotion = Promotie
underPromotion = Minorpromotie
equality = Gelijke stand
advantage = Voordeel
crushing = Verpletterend
oneMove = Puzzel van één zet
short = Korte puzzel
long = Lange puzzel
veryLong = Zeer lange puzzel
master = Meesterpartijen
masterVsMaster = Partijen tussen meesters
superGM = Partijen van super-GM's

## Opening families, by their opening tag in the puzzle file

Sicilian_Defense = Siciliaanse verdediging
French_Defense = Franse verdediging
Queens_Pawn_Game = Damepionspel
Italian_Game = Italiaanse partij
Caro-Kann_Defense = Caro-Kann-verdediging
Scandinavian_Defense = Scandinavische verdediging
Queens_Gambit_Declined = Geweigerd damegambiet
English_Opening = Engelse opening
Ruy_Lopez = Spaanse opening
Indian_Defense = Indische verdediging
Scotch_Game = Schotse opening
Russian_Game = Russische verdediging
Philidor_Defense = Philidor-verdediging
Modern_Defense = Moderne verdediging
Four_Knights_Game = Vierpaardenspel
Kings_Gambit_Accepted = Aangenomen koningsgambiet
Zukertort_Opening = Zukertort-opening
Bishops_Opening = Loperopening
Slav_Defense = Slavische verdediging
Pirc_Defense = Pirc-verdediging
Kings_Pawn_Game = Koningspionspel
Vienna_Game = Weense partij
Queens_Gambit_Accepted = Aangenomen damegambiet
Kings_Indian_Defense = Koningsindische verdediging
Benoni_Defense = Benoni-verdediging
Nimzowitsch_Defense = Nimzowitsch-verdediging
Alekhine_Defense = Aljechin-verdediging
Nimzo-Larsen_Attack = Nimzo-Larsen-aanval
Horwitz_Defense = Horwitz-verdediging
Kings_Gambit_Declined = Geweigerd koningsgambiet
Owen_Defense = Owen-verdediging
Bird_Opening = Bird-opening
Dutch_Defense = Hollandse verdediging
Nimzo-Indian_Defense = Nimzo-Indische verdediging
Vant_Kruijs_Opening = Van 't Kruijs-opening
Semi-Slav_Defense = Semi-Slavische verdediging
Center_Game = Centrumspel
Hungarian_Opening = Hongaarse opening
Three_Knights_Opening = Driepaardenspel
Ponziani_Opening = Ponziani-opening
Englund_Gambit = Englund-gambiet
Grunfeld_Defense = Grünfeld-verdediging
Blackmar-Diemer_Gambit = Blackmar-Diemer-gambiet
Elephant_Gambit = Olifantengambiet
Polish_Opening = Poolse opening
Danish_Gambit = Deens gambiet
Kings_Indian_Attack = Koningsindische aanval
Trompowsky_Attack = Trompowsky-aanval
English_Defense = Engelse verdediging
Grob_Opening = Grob-opening
Rapport-Jobava_System = Rapport-Jobava-systeem
Tarrasch_Defense = Tarrasch-verdediging
Catalan_Opening = Catalaanse opening
Reti_Opening = Réti-opening
Queens_Indian_Defense = Dame-Indische verdediging
London_System = Londen-systeem

## Variations, by their full tag in the puzzle file

Any_Variation = Elke variant
Sicilian_Defense_Bowdler_Attack = Siciliaanse verdediging: Bowdler-aanval
Sicilian_Defense_Old_Sicilian = Siciliaanse verdediging: Oud-Siciliaans
Sicilian_Defense_Closed = Siciliaanse verdediging: Gesloten variant
Sicilian_Defense_Najdorf_Variation = Siciliaanse verdediging: Najdorf-variant
Sicilian_Defense_Alapin_Variation = Siciliaanse verdediging: Alapin-variant
Sicilian_Defense_Modern_Variations = Siciliaanse verdediging: Moderne varianten
Sicilian_Defense_Smith-Morra_Gambit = Siciliaanse verdediging: Smith-Morra-gambiet
Sicilian_Defense_McDonnell_Attack = Siciliaanse verdediging: McDonnell-aanval
Sicilian_Defense_Open = Siciliaanse verdediging: Open variant
Sicilian_Defense_Taimanov_Variation = Siciliaanse verdediging: Tajmanov-variant
Sicilian_Defense_French_Variation = Siciliaanse verdediging: Franse variant
Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack = Siciliaanse verdediging: Nezjmetdinov-Rossolimo-aanval
Sicilian_Defense_Accelerated_Dragon = Siciliaanse verdediging: Versnelde draak
Sicilian_Defense_Dragon_Variation = Siciliaanse verdediging: Drakenvariant
Sicilian_Defense_Kan_Variation = Siciliaanse verdediging: Kan-variant
Sicilian_Defense_Lowenthal_Variation = Siciliaanse verdediging: Löwenthal-variant
Sicilian_Defense_Lasker-Pelikan_Variation = Siciliaanse verdediging: Lasker-Pelikan-variant
Sicilian_Defense_Four_Knights_Variation = Siciliaanse verdediging: Vierpaardenvariant
Sicilian_Defense_OKelly_Variation = Siciliaanse verdediging: O'Kelly-variant
Sicilian_Defense_Smith-Morra_Gambit_Accepted = Siciliaanse verdediging: Aangenomen Smith-Morra-gambiet
Sicilian_Defense_Grand_Prix_Attack = Siciliaanse verdediging: Grand-Prix-aanval
Sicilian_Defense_Hyperaccelerated_Fianchetto = Siciliaanse verdediging: Hyperversnelde fianchetto
Sicilian_Defense_Hyperaccelerated_Dragon = Siciliaanse verdediging: Hyperversnelde draak
Sicilian_Defense_Delayed_Alapin_Variation = Siciliaanse verdediging: Uitgestelde Alapin-variant
Sicilian_Defense_Wing_Gambit = Siciliaanse verdediging: Vleugelgambiet
Sicilian_Defense_Classical_Variation = Siciliaanse verdediging: Klassieke variant
Sicilian_Defense_Staunton-Cochrane_Variation = Siciliaanse verdediging: Staunton-Cochrane-variant
Sicilian_Defense_Marshall_Gambit = Siciliaanse verdediging: Marshall-gambiet
Sicilian_Defense_Scheveningen_Variation = Siciliaanse verdediging: Scheveningse variant
Sicilian_Defense_Smith-Morra_Gambit_Declined = Siciliaanse verdediging: Geweigerd Smith-Morra-gambiet
French_Defense_Advance_Variation = Franse verdediging: Doorschuifvariant
French_Defense_Knight_Variation = Franse verdediging: Paardvariant
French_Defense_Exchange_Variation = Franse verdediging: Ruilvariant
French_Defense_Tarrasch_Variation = Franse verdediging: Tarrasch-variant
French_Defense_Normal_Variation = Franse verdediging: Normale variant
French_Defense_Winawer_Variation = Franse verdediging: Winawer-variant
French_Defense_Rubinstein_Variation = Franse verdediging: Rubinstein-variant
French_Defense_Classical_Variation = Franse verdediging: Klassieke variant
French_Defense_La_Bourdonnais_Variation = Franse verdediging: La Bourdonnais-variant
French_Defense_Queens_Knight = Franse verdediging: Damepaard
French_Defense_Kings_Indian_Attack = Franse verdediging: Koningsindische aanval
French_Defense_Steiner_Variation = Franse verdediging: Steiner-variant
French_Defense_Two_Knights_Variation = Franse verdediging: Tweepaardenvariant
Queens_Pawn_Game_Accelerated_London_System = Damepionspel: Versneld Londen-systeem
Queens_Pawn_Game_Chigorin_Variation = Damepionspel: Tsjigorin-variant
Queens_Pawn_Game_Zukertort_Variation = Damepionspel: Zukertort-variant
Queens_Pawn_Game_London_System = Damepionspel: Londen-systeem
Queens_Pawn_Game_Colle_System = Damepionspel: Colle-systeem
Queens_Pawn_Game_Symmetrical_Variation = Damepionspel: Symmetrische variant
Queens_Pawn_Game_Levitsky_Attack = Damepionspel: Levitski-aanval
Queens_Pawn_Game_Krause_Variation = Damepionspel: Krause-variant
Queens_Pawn_Game_Torre_Attack = Damepionspel: Torre-aanval
Italian_Game_Two_Knights_Defense = Italiaanse partij: Tweepaardenverdediging
Italian_Game_Classical_Variation = Italiaanse partij: Klassieke variant
Italian_Game_Giuoco_Pianissimo = Italiaanse partij: Giuoco pianissimo
Italian_Game_Anti-Fried_Liver_Defense = Italiaanse partij: Anti-Fried-Liver-verdediging
Italian_Game_Giuoco_Piano = Italiaanse partij: Giuoco piano
Italian_Game_Evans_Gambit = Italiaanse partij: Evans-gambiet
Italian_Game_Scotch_Gambit = Italiaanse partij: Schots gambiet
Italian_Game_Blackburne-Kostic_Gambit = Italiaanse partij: Blackburne-Kostić-gambiet
Italian_Game_Hungarian_Defense = Italiaanse partij: Hongaarse verdediging
Caro-Kann_Defense_Advance_Variation = Caro-Kann-verdediging: Doorschuifvariant
Caro-Kann_Defense_Exchange_Variation = Caro-Kann-verdediging: Ruilvariant
Caro-Kann_Defense_Classical_Variation = Caro-Kann-verdediging: Klassieke variant
Caro-Kann_Defense_Two_Knights_Attack = Caro-Kann-verdediging: Tweepaardenaanval
Caro-Kann_Defense_Panov_Attack = Caro-Kann-verdediging: Panov-aanval
Caro-Kann_Defense_Hillbilly_Attack = Caro-Kann-verdediging: Hillbilly-aanval
Caro-Kann_Defense_Accelerated_Panov_Attack = Caro-Kann-verdediging: Versnelde Panov-aanval
Caro-Kann_Defense_Maroczy_Variation = Caro-Kann-verdediging: Maróczy-variant
Caro-Kann_Defense_Tartakower_Variation = Caro-Kann-verdediging: Tartakower-variant
Caro-Kann_Defense_Karpov_Variation = Caro-Kann-verdediging: Karpov-variant
Scandinavian_Defense_Mieses-Kotroc_Variation = Scandinavische verdediging: Mieses-Kotroč-variant
Scandinavian_Defense_Modern_Variation = Scandinavische verdediging: Moderne variant
Scandinavian_Defense_Main_Line = Scandinavische verdediging: Hoofdvariant
Scandinavian_Defense_Gubinsky-Melts_Defense = Scandinavische verdediging: Gubinsky-Melts-verdediging
Scandinavian_Defense_Icelandic-Palme_Gambit = Scandinavische verdediging: IJslands-Palme-gambiet
Scandinavian_Defense_Panov_Transfer = Scandinavische verdediging: Panov-overgang
Queens_Gambit_Declined_Marshall_Defense = Geweigerd damegambiet: Marshall-verdediging
Queens_Gambit_Declined_Albin_Countergambit = Geweigerd damegambiet: Albin-tegengambiet
Queens_Gambit_Declined_Exchange_Variation = Geweigerd damegambiet: Ruilvariant
Queens_Gambit_Declined_Modern_Variation = Geweigerd damegambiet: Moderne variant
Queens_Gambit_Declined_Chigorin_Defense = Geweigerd damegambiet: Tsjigorin-verdediging
Queens_Gambit_Declined_Ragozin_Defense = Geweigerd damegambiet: Ragozin-verdediging
Queens_Gambit_Declined_Queens_Knight_Variation = Geweigerd damegambiet: Damepaardvariant
Queens_Gambit_Declined_Baltic_Defense = Geweigerd damegambiet: Baltische verdediging
Queens_Gambit_Declined_Normal_Defense = Geweigerd damegambiet: Normale verdediging
Queens_Gambit_Declined_Three_Knights_Variation = Geweigerd damegambiet: Driepaardenvariant
Queens_Gambit_Declined_Harrwitz_Attack = Geweigerd damegambiet: Harrwitz-aanval
Queens_Gambit_Declined_Semi-Tarrasch_Defense = Geweigerd damegambiet: Semi-Tarrasch-verdediging
Queens_Gambit_Declined_Tarrasch_Defense = Geweigerd damegambiet: Tarrasch-verdediging
English_Opening_Kings_English_Variation = Engelse opening: Koningsengelse variant
English_Opening_Symmetrical_Variation = Engelse opening: Symmetrische variant
English_Opening_Anglo-Indian_Defense = Engelse opening: Engels-Indische verdediging
English_Opening_Agincourt_Defense = Engelse opening: Agincourt-verdediging
English_Opening_Anglo-Scandinavian_Defense = Engelse opening: Engels-Scandinavische verdediging
English_Opening_Caro-Kann_Defensive_System = Engelse opening: Caro-Kann-verdedigingssysteem
Ruy_Lopez_Morphy_Defense = Spaanse opening: Morphy-verdediging
Ruy_Lopez_Berlin_Defense = Spaanse opening: Berlijnse verdediging
Ruy_Lopez_Steinitz_Defense = Spaanse opening: Steinitz-verdediging
Ruy_Lopez_Classical_Variation = Spaanse opening: Klassieke variant
Ruy_Lopez_Exchange_Variation = Spaanse opening: Ruilvariant
Ruy_Lopez_Bird_Variation = Spaanse opening: Bird-variant
Ruy_Lopez_Cozio_Defense = Spaanse opening: Cozio-verdediging
Ruy_Lopez_Schliemann_Defense = Spaanse opening: Schliemann-verdediging
Ruy_Lopez_Closed = Spaanse opening: Gesloten variant
Ruy_Lopez_Open = Spaanse opening: Open variant
Ruy_Lopez_Marshall_Attack = Spaanse opening: Marshall-aanval
Indian_Defense_Budapest_Defense = Indische verdediging: Boedapest-verdediging
Indian_Defense_Normal_Variation = Indische verdediging: Normale variant
Indian_Defense_London_System = Indische verdediging: Londen-systeem
Scotch_Game_Scotch_Gambit = Schotse opening: Schots gambiet
Scotch_Game_Classical_Variation = Schotse opening: Klassieke variant
Scotch_Game_Schmidt_Variation = Schotse opening: Schmidt-variant
Scotch_Game_Goring_Gambit = Schotse opening: Göring-gambiet
Russian_Game_Stafford_Gambit = Russische verdediging: Stafford-gambiet
Russian_Game_Italian_Variation = Russische verdediging: Italiaanse variant
Russian_Game_Three_Knights_Game = Russische verdediging: Driepaardenspel
Russian_Game_Modern_Attack = Russische verdediging: Moderne aanval
Russian_Game_Classical_Attack = Russische verdediging: Klassieke aanval
Kings_Gambit_Accepted_MacLeod_Defense = Aangenomen koningsgambiet: MacLeod-verdediging
Kings_Gambit_Accepted_Fischer_Defense = Aangenomen koningsgambiet: Fischer-verdediging
Kings_Gambit_Accepted_Kings_Knights_Gambit = Aangenomen koningsgambiet: Koningspaardgambiet
Kings_Gambit_Accepted_Bishops_Gambit = Aangenomen koningsgambiet: Lopergambiet
Kings_Gambit_Accepted_Cunningham_Defense = Aangenomen koningsgambiet: Cunningham-verdediging
Kings_Gambit_Accepted_Modern_Defense = Aangenomen koningsgambiet: Moderne verdediging
Kings_Gambit_Accepted_Schallopp_Defense = Aangenomen koningsgambiet: Schallopp-verdediging
Slav_Defense_Exchange_Variation = Slavische verdediging: Ruilvariant
Slav_Defense_Three_Knights_Variation = Slavische verdediging: Driepaardenvariant
Slav_Defense_Modern_Line = Slavische verdediging: Moderne lijn
Slav_Defense_Quiet_Variation = Slavische verdediging: Rustige variant
Vienna_Game_Vienna_Gambit = Weense partij: Weens gambiet
Vienna_Game_Stanley_Variation = Weense partij: Stanley-variant
Vienna_Game_Max_Lange_Defense = Weense partij: Max-Lange-verdediging
Queens_Gambit_Accepted_Old_Variation = Aangenomen damegambiet: Oude variant
Queens_Gambit_Accepted_Central_Variation = Aangenomen damegambiet: Centrumvariant
Kings_Indian_Defense_Normal_Variation = Koningsindische verdediging: Normale variant
Kings_Indian_Defense_Orthodox_Variation = Koningsindische verdediging: Orthodoxe variant
Kings_Indian_Defense_Fianchetto_Variation = Koningsindische verdediging: Fianchettovariant
Kings_Indian_Defense_Samisch_Variation = Koningsindische verdediging: Sämisch-variant
Kings_Indian_Defense_Four_Pawns_Attack = Koningsindische verdediging: Vierpionnenaanval
Benoni_Defense_Old_Benoni = Benoni-verdediging: Oud-Benoni
Benoni_Defense_Benoni_Gambit_Accepted = Benoni-verdediging: Aangenomen Benoni-gambiet
Benoni_Defense_French_Benoni = Benoni-verdediging: Franse Benoni
Benoni_Defense_Modern_Variation = Benoni-verdediging: Moderne variant
Kings_Gambit_Declined_Queens_Knight_Defense = Geweigerd koningsgambiet: Damepaardverdediging
Kings_Gambit_Declined_Falkbeer_Countergambit = Geweigerd koningsgambiet: Falkbeer-tegengambiet
Kings_Gambit_Declined_Classical_Variation = Geweigerd koningsgambiet: Klassieke variant
Grunfeld_Defense_Exchange_Variation = Grünfeld-verdediging: Ruilvariant
Grunfeld_Defense_Three_Knights_Variation = Grünfeld-verdediging: Driepaardenvariant
