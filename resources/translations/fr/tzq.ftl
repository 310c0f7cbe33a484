# Velmora interface texts: French.
# The ids are fixed by the program; only the texts are translated.

## Side-panel tabs

search = Recherche et problèmes
settings = Paramètres
current_puzzle = Problème en cours

## Search tab

min_rating = Classement minimal
max_rating = Classement maximal
min_popularity = Popularité minimale
tactics_theme = Thème tactique
in_opening = Dans l'ouverture
variation = Variante
side = Couleur
any = Indifférent
white = Blancs
black = Noirs
promotion_piece = Pièce de promotion
btn_search = Rechercher
themes_all = Tous les thèmes
any_opening = Toutes les ouvertures

## Settings tab

engine_path = Chemin du moteur
select = Choisir
pgn_path = Chemin de la base PGN
piece_theme = Jeu de pièces
board_theme = Thème de l'échiquier
language = Langue
pdf_number_of_pages = Nombre de pages du PDF
get_first_puzzles1 = Charger les
get_first_puzzles2 = premiers problèmes
save = Enregistrer
error_reading_config = Impossible d'ouvrir le fichier de paramètres.
error_saving = Erreur lors de l'enregistrement des paramètres.
settings_saved = Paramètres enregistrés.
settings_file_kept_bad = Le fichier de paramètres n'a pas pu être lu entièrement ; il a été conservé sous le nom settings.json.bad.
settings_file_unreadable = Le fichier de paramètres n'a pas pu être lu ; il est laissé tel quel et les paramètres n'y sont pas enregistrés.

## Language names

english = Anglais
portuguese = Portugais
spanish = Espagnol
french = Français
chinese = Chinois
dutch = Néerlandais

## Current-puzzle tab; the four counters are followed directly by their number

puzzle_link = Lien du problème
copy = Copier
open = Ouvrir
fen = FEN
rating = Classement :{" "}
rd = Écart du classement :{" "}
popularity = Popularité :{" "}
times_played = Nombre de fois joué :{" "}
themes = Thèmes
url = Lien de la partie
screenshot = Capture d'écran
export_pdf_btn = Exporter en PDF
export_pgn = Exporter en PGN
no_puzzle = Aucun problème chargé.

## Puzzle solving and search results

white_to_move = Trait aux Blancs
black_to_move = Trait aux Noirs
correct_move = Correct ! Continuez.
correct_puzzle = Problème résolu !
all_puzzles_done = Vous avez résolu tous les problèmes !
wrong_move_white_play = Mauvais coup. Trait aux Blancs, réessayez.
wrong_move_black_play = Mauvais coup. Trait aux Noirs, réessayez.
no_puzzle_found = Aucun problème trouvé.
use_search = Utilisez l'onglet de recherche pour trouver des problèmes.

## Puzzle-database dialog

db_not_found = Base de problèmes introuvable
do_you_wanna_download = Voulez-vous télécharger la base de problèmes de Lichess ?
download_size_info = Le téléchargement fait environ 250 Mo, et environ 1 Go une fois décompressé.
downloading = Téléchargement en cours...
download_btn = Télécharger
puzzle_file_by_hand = Sans connexion réseau, placez le fichier de problèmes Lichess décompressé (CSV) à cet emplacement et relancez Velmora :

## Piece words of move texts (Nf3, e8=Q)

king = R
queen = D
rook = T
bishop = F
knight = C

## PDF captions: puzzle number, this text, then the opponent's move. The PDF text font has no accents,
# so the Latin-script captions stay plain ASCII.

pdf_white_to_move = . Trait aux Blancs, dernier coup ...
pdf_black_to_move = . Trait aux Noirs, dernier coup{" "}

## Puzzle themes, by their key in the puzzle file

opening = Ouverture
middlegame = Milieu de partie
endgame = Finale
rookEndgame = Finale de tours
bishopEndgame = Finale de fous
pawnEndgame = Finale de pions
knightEndgame = Finale de cavaliers
queenEndgame = Finale de dames
queenRookEndgame = Finale dame et tour
advancedPawn = Pion avancé
attackingF2F7 = Attaque sur f2 ou f7
capturingDefender = Capturer le défenseur
discoveredAttack = Attaque à la découverte
doubleCheck = Échec double
exposedKing = Roi exposé
fork = Fourchette
hangingPiece = Pièce en prise
kingsideAttack = Attaque à l'aile roi
pin = Clouage
queensideAttack = Attaque à l'aile dame
sacrifice = Sacrifice
skewer = Enfilade
trappedPiece = Pièce piégée
attraction = Attraction
clearance = Dégagement
defensiveMove = Coup défensif
deflection = Déviation
interference = Interception
intermezzo = Coup intermédiaire
quietMove = Coup tranquille
xRayAttack = Attaque aux rayons X
zugzwang = Zugzwang
mate = Mat
mateIn1 = Mat en 1
mateIn2 = Mat en 2
mateIn3 = Mat en 3
mateIn4 = Mat en 4
mateIn5 = Mat en 5 ou plus
anastasiaMate = Mat d'Anastasia
arabianMate = Mat arabe
backRankMate = Mat du couloir
balestraMate = Mat Balestra
blindSwineMate = Mat des cochons aveugles
bodenMate = Mat de Boden
cornerMate = Mat dans le coin
doubleBishopMate = Mat des deux fous
dovetailMate = Mat en queue d'aronde
hookMate = Mat du crochet
killBoxMate = Mat de la boîte
pillsburysMate = Mat de Pillsbury
morphysMate = Mat de Morphy
operaMate = Mat de l'Opéra
triangleMate = Mat du triangle
vukovicMate = Mat de Vuković
smotheredMate = Mat étouffé
castling = Roque
enPassant = Prise en passant
promotion = Promotion
underPromotion = Sous-promotion
equality = Égalité
advantage = Avantage
crushing = Écrasant
oneMove = Problème en un coup
short = Problème court
long = Problème long
veryLong = Problème très long
master = Parties de maîtres
masterVsMaster = Parties entre maîtres
superGM = Parties de super-GMI

## Opening families, by their opening tag in the puzzle file

Sicilian_Defense = Défense sicilienne
French_Defense = Défense française
Queens_Pawn_Game = Partie du pion dame
Italian_Game = Partie italienne
Caro-Kann_Defense = Défense Caro-Kann
Scandinavian_Defense = Défense scandinave
Queens_Gambit_Declined = Gambit dame refusé
English_Opening = Ouverture anglaise
Ruy_Lopez = Partie espagnole
Indian_Defense = Défense indienne
Scotch_Game = Partie écossaise
Russian_Game = Défense russe
Philidor_Defense = Défense Philidor
Modern_Defense = Défense moderne
Four_Knights_Game = Partie des quatre cavaliers
Kings_Gambit_Accepted = Gambit du roi accepté
Zukertort_Opening = Ouverture Zukertort
Bishops_Opening = Ouverture du fou
Slav_Defense = Défense slave
Pirc_Defense = Défense Pirc
Kings_Pawn_Game = Partie du pion roi
Vienna_Game = Partie viennoise
Queens_Gambit_Accepted = Gambit dame accepté
Kings_Indian_Defense = Défense est-indienne
Benoni_Defense = Défense Benoni
Nimzowitsch_Defense = Défense Nimzowitsch
Alekhine_Defense = Défense Alekhine
Nimzo-Larsen_Attack = Attaque Nimzo-Larsen
Horwitz_Defense = Défense Horwitz
Kings_Gambit_Declined = Gambit du roi refusé
Owen_Defense = Défense Owen
Bird_Opening = Ouverture Bird
Dutch_Defense = Défense hollandaise
Nimzo-Indian_Defense = Défense nimzo-indienne
Vant_Kruijs_Opening = Ouverture Van't Kruijs
Semi-Slav_Defense = Défense semi-slave
Center_Game = Partie du centre
Hungarian_Opening = Ouverture hongroise
Three_Knights_Opening = Partie des trois cavaliers
Ponziani_Opening = Ouverture Ponziani
Englund_Gambit = Gambit Englund
Grunfeld_Defense = Défense Grünfeld
Blackmar-Diemer_Gambit = Gambit Blackmar-Diemer
Elephant_Gambit = Gambit de l'éléphant
Polish_Opening = Ouverture polonaise
Danish_Gambit = Gambit danois
Kings_Indian_Attack = Attaque est-indienne
Trompowsky_Attack = Attaque Trompowsky
English_Defense = Défense anglaise
Grob_Opening = Ouverture Grob
Rapport-Jobava_System = Système Rapport-Jobava
Tarrasch_Defense = Défense Tarrasch
Catalan_Opening = Ouverture catalane
Reti_Opening = Ouverture Réti
Queens_Indian_Defense = Défense ouest-indienne
London_System = Système de Londres

## Variations, by their full tag in the puzzle file

Any_Variation = Toutes les variantes
Sicilian_Defense_Bowdler_Attack = Défense sicilienne, attaque Bowdler
Sicilian_Defense_Old_Sicilian = Défense sicilienne, vieille sicilienne
Sicilian_Defense_Closed = Défense sicilienne, variante fermée
Sicilian_Defense_Najdorf_Variation = Défense sicilienne, variante Najdorf
Sicilian_Defense_Alapin_Variation = Défense sicilienne, variante Alapine
Sicilian_Defense_Modern_Variations = Défense sicilienne, variantes modernes
Sicilian_Defense_Smith-Morra_Gambit = Défense sicilienne, gambit Smith-Morra
Sicilian_Defense_McDonnell_Attack = Défense sicilienne, attaque McDonnell
Sicilian_Defense_Open = Défense sicilienne, variante ouverte
Sicilian_Defense_Taimanov_Variation = Défense sicilienne, variante Taïmanov
Sicilian_Defense_French_Variation = Défense sicilienne, variante française
Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack = Défense sicilienne, attaque Nejmetdinov-Rossolimo
Sicilian_Defense_Accelerated_Dragon = Défense sicilienne, dragon accéléré
Sicilian_Defense_Dragon_Variation = Défense sicilienne, variante du dragon
Sicilian_Defense_Kan_Variation = Défense sicilienne, variante Kan
Sicilian_Defense_Lowenthal_Variation = Défense sicilienne, variante Löwenthal
Sicilian_Defense_Lasker-Pelikan_Variation = Défense sicilienne, variante Lasker-Pelikan
Sicilian_Defense_Four_Knights_Variation = Défense sicilienne, variante des quatre cavaliers
Sicilian_Defense_OKelly_Variation = Défense sicilienne, variante O'Kelly
Sicilian_Defense_Smith-Morra_Gambit_Accepted = Défense sicilienne, gambit Smith-Morra accepté
Sicilian_Defense_Grand_Prix_Attack = Défense sicilienne, attaque Grand Prix
Sicilian_Defense_Hyperaccelerated_Fianchetto = Défense sicilienne, fianchetto hyperaccéléré
Sicilian_Defense_Hyperaccelerated_Dragon = Défense sicilienne, dragon hyperaccéléré
Sicilian_Defense_Delayed_Alapin_Variation = Défense sicilienne, variante Alapine retardée
Sicilian_Defense_Wing_Gambit = Défense sicilienne, gambit de l'aile
Sicilian_Defense_Classical_Variation = Défense sicilienne, variante classique
Sicilian_Defense_Staunton-Cochrane_Variation = Défense sicilienne, variante Staunton-Cochrane
Sicilian_Defense_Marshall_Gambit = Défense sicilienne, gambit Marshall
Sicilian_Defense_Scheveningen_Variation = Défense sicilienne, variante Scheveningue
Sicilian_Defense_Smith-Morra_Gambit_Declined = Défense sicilienne, gambit Smith-Morra refusé
French_Defense_Advance_Variation = Défense française, variante d'avance
French_Defense_Knight_Variation = Défense française, variante du cavalier
French_Defense_Exchange_Variation = Défense française, variante d'échange
French_Defense_Tarrasch_Variation = Défense française, variante Tarrasch
French_Defense_Normal_Variation = Défense française, variante normale
French_Defense_Winawer_Variation = Défense française, variante Winawer
French_Defense_Rubinstein_Variation = Défense française, variante Rubinstein
French_Defense_Classical_Variation = Défense française, variante classique
French_Defense_La_Bourdonnais_Variation = Défense française, variante La Bourdonnais
French_Defense_Queens_Knight = Défense française, cavalier dame
French_Defense_Kings_Indian_Attack = Défense française, attaque est-indienne
French_Defense_Steiner_Variation = Défense française, variante Steiner
French_Defense_Two_Knights_Variation = Défense française, variante des deux cavaliers
Queens_Pawn_Game_Accelerated_London_System = Partie du pion dame, système de Londres accéléré
Queens_Pawn_Game_Chigorin_Variation = Partie du pion dame, variante Tchigorine
Queens_Pawn_Game_Zukertort_Variation = Partie du pion dame, variante Zukertort
Queens_Pawn_Game_London_System = Partie du pion dame, système de Londres
Queens_Pawn_Game_Colle_System = Partie du pion dame, système Colle
Queens_Pawn_Game_Symmetrical_Variation = Partie du pion dame, variante symétrique
Queens_Pawn_Game_Levitsky_Attack = Partie du pion dame, attaque Levitsky
Queens_Pawn_Game_Krause_Variation = Partie du pion dame, variante Krause
Queens_Pawn_Game_Torre_Attack = Partie du pion dame, attaque Torre
Italian_Game_Two_Knights_Defense = Partie italienne, défense des deux cavaliers
Italian_Game_Classical_Variation = Partie italienne, variante classique
Italian_Game_Giuoco_Pianissimo = Partie italienne, giuoco pianissimo
Italian_Game_Anti-Fried_Liver_Defense = Partie italienne, défense anti-Fried Liver
Italian_Game_Giuoco_Piano = Partie italienne, giuoco piano
Italian_Game_Evans_Gambit = Partie italienne, gambit Evans
Italian_Game_Scotch_Gambit = Partie italienne, gambit écossais
Italian_Game_Blackburne-Kostic_Gambit = Partie italienne, gambit Blackburne-Kostić
Italian_Game_Hungarian_Defense = Partie italienne, défense hongroise
Caro-Kann_Defense_Advance_Variation = Défense Caro-Kann, variante d'avance
Caro-Kann_Defense_Exchange_Variation = Défense Caro-Kann, variante d'échange
Caro-Kann_Defense_Classical_Variation = Défense Caro-Kann, variante classique
Caro-Kann_Defense_Two_Knights_Attack = Défense Caro-Kann, attaque des deux cavaliers
Caro-Kann_Defense_Panov_Attack = Défense Caro-Kann, attaque Panov
Caro-Kann_Defense_Hillbilly_Attack = Défense Caro-Kann, attaque Hillbilly
Caro-Kann_Defense_Accelerated_Panov_Attack = Défense Caro-Kann, attaque Panov accélérée
Caro-Kann_Defense_Maroczy_Variation = Défense Caro-Kann, variante Maróczy
Caro-Kann_Defense_Tartakower_Variation = Défense Caro-Kann, variante Tartakower
Caro-Kann_Defense_Karpov_Variation = Défense Caro-Kann, variante Karpov
Scandinavian_Defense_Mieses-Kotroc_Variation = Défense scandinave, variante Mieses-Kotroč
Scandinavian_Defense_Modern_Variation = Défense scandinave, variante moderne
Scandinavian_Defense_Main_Line = Défense scandinave, ligne principale
Scandinavian_Defense_Gubinsky-Melts_Defense = Défense scandinave, défense Gubinsky-Melts
Scandinavian_Defense_Icelandic-Palme_Gambit = Défense scandinave, gambit islandais-Palme
Scandinavian_Defense_Panov_Transfer = Défense scandinave, transposition Panov
Queens_Gambit_Declined_Marshall_Defense = Gambit dame refusé, défense Marshall
Queens_Gambit_Declined_Albin_Countergambit = Gambit dame refusé, contre-gambit Albin
Queens_Gambit_Declined_Exchange_Variation = Gambit dame refusé, variante d'échange
Queens_Gambit_Declined_Modern_Variation = Gambit dame refusé, variante moderne
Queens_Gambit_Declined_Chigorin_Defense = Gambit dame refusé, défense Tchigorine
Queens_Gambit_Declined_Ragozin_Defense = Gambit dame refusé, défense Ragozine
Queens_Gambit_Declined_Queens_Knight_Variation = Gambit dame refusé, variante du cavalier dame
Queens_Gambit_Declined_Baltic_Defense = Gambit dame refusé, défense balte
Queens_Gambit_Declined_Normal_Defense = Gambit dame refusé, défense normale
Queens_Gambit_Declined_Three_Knights_Variation = Gambit dame refusé, variante des trois cavaliers
Queens_Gambit_Declined_Harrwitz_Attack = Gambit dame refusé, attaque Harrwitz
Queens_Gambit_Declined_Semi-Tarrasch_Defense = Gambit dame refusé, défense semi-Tarrasch
Queens_Gambit_Declined_Tarrasch_Defense = Gambit dame refusé, défense Tarrasch
English_Opening_Kings_English_Variation = Ouverture anglaise, variante anglaise du roi
English_Opening_Symmetrical_Variation = Ouverture anglaise, variante symétrique
English_Opening_Anglo-Indian_Defense = Ouverture anglaise, défense anglo-indienne
English_Opening_Agincourt_Defense = Ouverture anglaise, défense d'Azincourt
English_Opening_Anglo-Scandinavian_Defense = Ouverture anglaise, défense anglo-scandinave
English_Opening_Caro-Kann_Defensive_System = Ouverture anglaise, système de défense Caro-Kann
Ruy_Lopez_Morphy_Defense = Partie espagnole, défense Morphy
Ruy_Lopez_Berlin_Defense = Partie espagnole, défense berlinoise
Ruy_Lopez_Steinitz_Defense = Partie espagnole, défense Steinitz
Ruy_Lopez_Classical_Variation = Partie espagnole, variante classique
Ruy_Lopez_Exchange_Variation = Partie espagnole, variante d'échange
Ruy_Lopez_Bird_Variation = Partie espagnole, variante Bird
Ruy_Lopez_Cozio_Defense = Partie espagnole, défense Cozio
Ruy_Lopez_Schliemann_Defense = Partie espagnole, défense Schliemann
Ruy_Lopez_Closed = Partie espagnole, variante fermée
Ruy_Lopez_Open = Partie espagnole, variante ouverte
Ruy_Lopez_Marshall_Attack = Partie espagnole, attaque Marshall
Indian_Defense_Budapest_Defense = Défense indienne, défense de Budapest
Indian_Defense_Normal_Variation = Défense indienne, variante normale
Indian_Defense_London_System = Défense indienne, système de Londres
Scotch_Game_Scotch_Gambit = Partie écossaise, gambit écossais
Scotch_Game_Classical_Variation = Partie écossaise, variante classique
Scotch_Game_Schmidt_Variation = Partie écossaise, variante Schmidt
Scotch_Game_Goring_Gambit = Partie écossaise, gambit Göring
Russian_Game_Stafford_Gambit = Défense russe, gambit Stafford
Russian_Game_Italian_Variation = Défense russe, variante italienne
Russian_Game_Three_Knights_Game = Défense russe, partie des trois cavaliers
Russian_Game_Modern_Attack = Défense russe, attaque moderne
Russian_Game_Classical_Attack = Défense russe, attaque classique
Kings_Gambit_Accepted_MacLeod_Defense = Gambit du roi accepté, défense MacLeod
Kings_Gambit_Accepted_Fischer_Defense = Gambit du roi accepté, défense Fischer
Kings_Gambit_Accepted_Kings_Knights_Gambit = Gambit du roi accepté, gambit du cavalier du roi
Kings_Gambit_Accepted_Bishops_Gambit = Gambit du roi accepté, gambit du fou
Kings_Gambit_Accepted_Cunningham_Defense = Gambit du roi accepté, défense Cunningham
Kings_Gambit_Accepted_Modern_Defense = Gambit du roi accepté, défense moderne
Kings_Gambit_Accepted_Schallopp_Defense = Gambit du roi accepté, défense Schallopp
Slav_Defense_Exchange_Variation = Défense slave, variante d'échange
Slav_Defense_Three_Knights_Variation = Défense slave, variante des trois cavaliers
Slav_Defense_Modern_Line = Défense slave, ligne moderne
Slav_Defense_Quiet_Variation = Défense slave, variante tranquille
Vienna_Game_Vienna_Gambit = Partie viennoise, gambit viennois
Vienna_Game_Stanley_Variation = Partie viennoise, variante Stanley
Vienna_Game_Max_Lange_Defense = Partie viennoise, défense Max Lange
Queens_Gambit_Accepted_Old_Variation = Gambit dame accepté, ancienne variante
Queens_Gambit_Accepted_Central_Variation = Gambit dame accepté, variante centrale
Kings_Indian_Defense_Normal_Variation = Défense est-indienne, variante normale
Kings_Indian_Defense_Orthodox_Variation = Défense est-indienne, variante orthodoxe
Kings_Indian_Defense_Fianchetto_Variation = Défense est-indienne, variante du fianchetto
Kings_Indian_Defense_Samisch_Variation = Défense est-indienne, variante Sämisch
Kings_Indian_Defense_Four_Pawns_Attack = Défense est-indienne, attaque des quatre pions
Benoni_Defense_Old_Benoni = Défense Benoni, vieille Benoni
Benoni_Defense_Benoni_Gambit_Accepted = Défense Benoni, gambit Benoni accepté
Benoni_Defense_French_Benoni = Défense Benoni, Benoni française
Benoni_Defense_Modern_Variation = Défense Benoni, variante moderne
Kings_Gambit_Declined_Queens_Knight_Defense = Gambit du roi refusé, défense du cavalier dame
Kings_Gambit_Declined_Falkbeer_Countergambit = Gambit du roi refusé, contre-gambit Falkbeer
Kings_Gambit_Declined_Classical_Variation = Gambit du roi refusé, variante classique
Grunfeld_Defense_Exchange_Variation = Défense Grünfeld, variante d'échange
Grunfeld_Defense_Three_Knights_Variation = Défense Grünfeld, variante des trois cavaliers
