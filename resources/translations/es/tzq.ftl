# Velmora interface texts: Spanish.
# The ids are fixed by the program; only the texts are translated.

## Side-panel tabs

search = Búsqueda y ejercicios
settings = Configuración
current_puzzle = Ejercicio actual

## Search tab

min_rating = Puntuación mínima
max_rating = Puntuación máxima
min_popularity = Popularidad mínima
tactics_theme = Tema táctico
in_opening = En la apertura
variation = Variante
side = Color
any = Cualquiera
white = Blancas
black = Negras
promotion_piece = Pieza de promoción
btn_search = Buscar
themes_all = Todos los temas
any_opening = Cualquier apertura

## Settings tab

engine_path = Ruta del motor
select = Seleccionar
pgn_path = Ruta de la base de datos PGN
piece_theme = Estilo de piezas
board_theme = Tema del tablero
language = Idioma
pdf_number_of_pages = Número de páginas del PDF
get_first_puzzles1 = Obtener los primeros
get_first_puzzles2 = ejercicios
save = Guardar
error_reading_config = No se pudo abrir el archivo de configuración.
error_saving = Error al guardar la configuración.
settings_saved = Configuración guardada.
settings_file_kept_bad = No se pudo leer por completo el archivo de configuración; se guardó como settings.json.bad.
settings_file_unreadable = No se pudo leer el archivo de configuración; se deja como está y la configuración no se guarda en él.

## Language names

english = Inglés
portuguese = Portugués
spanish = Español
french = Francés
chinese = Chino
dutch = Neerlandés

## Current-puzzle tab; the four counters are followed directly by their number

puzzle_link = Enlace del ejercicio
copy = Copiar
open = Abrir
fen = FEN
rating = Puntuación:{" "}
rd = Desviación de la puntuación:{" "}
popularity = Popularidad:{" "}
times_played = Veces jugado:{" "}
themes = Temas
url = Enlace de la partida
screenshot = Captura de pantalla
export_pdf_btn = Exportar PDF
export_pgn = Exportar PGN
no_puzzle = No hay ningún ejercicio cargado.

## Puzzle solving and search results

white_to_move = Juegan las blancas
black_to_move = Juegan las negras
correct_move = ¡Correcto! Sigue.
correct_puzzle = ¡Ejercicio resuelto!
all_puzzles_done = ¡Has resuelto todos los ejercicios!
wrong_move_white_play = Jugada incorrecta. Juegan las blancas, inténtalo de nuevo.
wrong_move_black_play = Jugada incorrecta. Juegan las negras, inténtalo de nuevo.
no_puzzle_found = No se encontraron ejercicios.
use_search = Usa la pestaña de búsqueda para encontrar ejercicios.

## Puzzle-database dialog

db_not_found = No se encontró la base de datos de ejercicios
do_you_wanna_download = ¿Quieres descargar la base de datos de ejercicios de Lichess?
download_size_info = La descarga ocupa unos 250 MB y alrededor de 1 GB una vez descomprimida.
downloading = Descargando...
download_btn = Descargar
puzzle_file_by_hand = Sin conexión a la red, coloca el archivo de ejercicios de Lichess descomprimido (CSV) en esta ruta y vuelve a iniciar Velmora:

## Piece words of move texts (Nf3, e8=Q)

king = R
queen = D
rook = T
bishop = A
knight = C

## PDF captions: puzzle number, this text, then the opponent's move. The PDF text font has no accents,
# so the Latin-script captions stay plain ASCII.

pdf_white_to_move = . Juegan las blancas tras ...
pdf_black_to_move = . Juegan las negras tras{" "}

## Puzzle themes, by their key in the puzzle file

opening = Apertura
middlegame = Medio juego
endgame = Final
rookEndgame = Final de torres
bishopEndgame = Final de alfiles
pawnEndgame = Final de peones
knightEndgame = Final de caballos
queenEndgame = Final de damas
queenRookEndgame = Final de dama y torre
advancedPawn = Peón avanzado
attackingF2F7 = Ataque a f2 o f7
capturingDefender = Capturar al defensor
discoveredAttack = Ataque a la descubierta
doubleCheck = Jaque doble
exposedKing = Rey expuesto
fork = Ataque doble
hangingPiece = Pieza colgada
kingsideAttack = Ataque en el flanco de rey
pin = Clavada
queensideAttack = Ataque en el flanco de dama
sacrifice = Sacrificio
skewer = Enfilada
trappedPiece = Pieza atrapada
attraction = Atracción
clearance = Despeje
defensiveMove = Jugada defensiva
deflection = Desviación
interference = Interferencia
intermezzo = Jugada intermedia
quietMove = Jugada tranquila
xRayAttack = Ataque de rayos X
zugzwang = Zugzwang
mate = Jaque mate
mateIn1 = Mate en 1
mateIn2 = Mate en 2
mateIn3 = Mate en 3
mateIn4 = Mate en 4
mateIn5 = Mate en 5 o más
anastasiaMate = Mate de Anastasia
arabianMate = Mate árabe
backRankMate = Mate del pasillo
balestraMate = Mate de Balestra
blindSwineMate = Mate de los cerdos ciegos
bodenMate = Mate de Boden
cornerMate = Mate en la esquina
doubleBishopMate = Mate de dos alfiles
dovetailMate = Mate de la cola de golondrina
hookMate = Mate del gancho
killBoxMate = Mate de la caja
pillsburysMate = Mate de Pillsbury
morphysMate = Mate de Morphy
operaMate = Mate de la ópera
triangleMate = Mate del triángulo
vukovicMate = Mate de Vuković
smotheredMate = Mate de la coz
castling = Enroque
enPassant = Captura al paso
promotion = Promoción
underPromotion = Subpromoción
equality = Igualdad
advantage = Ventaja
crushing = Aplastante
oneMove = Ejercicio de una jugada
short = Ejercicio corto
long = Ejercicio largo
veryLong = Ejercicio muy largo
master = Partidas de maestros
masterVsMaster = Partidas entre maestros
superGM = Partidas de súper GM

## Opening families, by their opening tag in the puzzle file

Sicilian_Defense = Defensa siciliana
French_Defense = Defensa francesa
Queens_Pawn_Game = Apertura de peón de dama
Italian_Game = Apertura italiana
Caro-Kann_Defense = Defensa Caro-Kann
Scandinavian_Defense = Defensa escandinava
Queens_Gambit_Declined = Gambito de dama rehusado
English_Opening = Apertura inglesa
Ruy_Lopez = Apertura española
Indian_Defense = Defensa india
Scotch_Game = Apertura escocesa
Russian_Game = Defensa rusa
Philidor_Defense = Defensa Philidor
Modern_Defense = Defensa moderna
Four_Knights_Game = Apertura de los cuatro caballos
Kings_Gambit_Accepted = Gambito de rey aceptado
Zukertort_Opening = Apertura Zukertort
Bishops_Opening = Apertura de alfil
Slav_Defense = Defensa eslava
Pirc_Defense = Defensa Pirc
Kings_Pawn_Game = Apertura de peón de rey
Vienna_Game = Partida vienesa
Queens_Gambit_Accepted = Gambito de dama aceptado
Kings_Indian_Defense = Defensa india de rey
Benoni_Defense = Defensa Benoni
Nimzowitsch_Defense = Defensa Nimzowitsch
Alekhine_Defense = Defensa Alekhine
Nimzo-Larsen_Attack = Ataque Nimzo-Larsen
Horwitz_Defense = Defensa Horwitz
Kings_Gambit_Declined = Gambito de rey rehusado
Owen_Defense = Defensa Owen
Bird_Opening = Apertura Bird
Dutch_Defense = Defensa holandesa
Nimzo-Indian_Defense = Defensa Nimzo-india
Vant_Kruijs_Opening = Apertura Van't Kruijs
Semi-Slav_Defense = Defensa semieslava
Center_Game = Apertura del centro
Hungarian_Opening = Apertura húngara
Three_Knights_Opening = Apertura de los tres caballos
Ponziani_Opening = Apertura Ponziani
Englund_Gambit = Gambito Englund
Grunfeld_Defense = Defensa Grünfeld
Blackmar-Diemer_Gambit = Gambito Blackmar-Diemer
Elephant_Gambit = Gambito del elefante
Polish_Opening = Apertura polaca
Danish_Gambit = Gambito danés
Kings_Indian_Attack = Ataque indio de rey
Trompowsky_Attack = Ataque Trompowsky
English_Defense = Defensa inglesa
Grob_Opening = Apertura Grob
Rapport-Jobava_System = Sistema Rapport-Jobava
Tarrasch_Defense = Defensa Tarrasch
Catalan_Opening = Apertura catalana
Reti_Opening = Apertura Réti
Queens_Indian_Defense = Defensa india de dama
London_System = Sistema Londres

## Variations, by their full tag in the puzzle file

Any_Variation = Cualquier variante
Sicilian_Defense_Bowdler_Attack = Defensa siciliana, ataque Bowdler
Sicilian_Defense_Old_Sicilian = Defensa siciliana, siciliana antigua
Sicilian_Defense_Closed = Defensa siciliana, variante cerrada
Sicilian_Defense_Najdorf_Variation = Defensa siciliana, variante Najdorf
Sicilian_Defense_Alapin_Variation = Defensa siciliana, variante Alapin
Sicilian_Defense_Modern_Variations = Defensa siciliana, variantes modernas
Sicilian_Defense_Smith-Morra_Gambit = Defensa siciliana, gambito Smith-Morra
Sicilian_Defense_McDonnell_Attack = Defensa siciliana, ataque McDonnell
Sicilian_Defense_Open = Defensa siciliana, variante abierta
Sicilian_Defense_Taimanov_Variation = Defensa siciliana, variante Taimánov
Sicilian_Defense_French_Variation = Defensa siciliana, variante francesa
Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack = Defensa siciliana, ataque Nezhmetdínov-Rossolimo
Sicilian_Defense_Accelerated_Dragon = Defensa siciliana, dragón acelerado
Sicilian_Defense_Dragon_Variation = Defensa siciliana, variante del dragón
Sicilian_Defense_Kan_Variation = Defensa siciliana, variante Kan
Sicilian_Defense_Lowenthal_Variation = Defensa siciliana, variante Löwenthal
Sicilian_Defense_Lasker-Pelikan_Variation = Defensa siciliana, variante Lasker-Pelikan
Sicilian_Defense_Four_Knights_Variation = Defensa siciliana, variante de los cuatro caballos
Sicilian_Defense_OKelly_Variation = Defensa siciliana, variante O'Kelly
Sicilian_Defense_Smith-Morra_Gambit_Accepted = Defensa siciliana, gambito Smith-Morra aceptado
Sicilian_Defense_Grand_Prix_Attack = Defensa siciliana, ataque Grand Prix
Sicilian_Defense_Hyperaccelerated_Fianchetto = Defensa siciliana, fianchetto hiperacelerado
Sicilian_Defense_Hyperaccelerated_Dragon = Defensa siciliana, dragón hiperacelerado
Sicilian_Defense_Delayed_Alapin_Variation = Defensa siciliana, variante Alapin retrasada
Sicilian_Defense_Wing_Gambit = Defensa siciliana, gambito del flanco
Sicilian_Defense_Classical_Variation = Defensa siciliana, variante clásica
Sicilian_Defense_Staunton-Cochrane_Variation = Defensa siciliana, variante Staunton-Cochrane
Sicilian_Defense_Marshall_Gambit = Defensa siciliana, gambito Marshall
Sicilian_Defense_Scheveningen_Variation = Defensa siciliana, variante Scheveningen
Sicilian_Defense_Smith-Morra_Gambit_Declined = Defensa siciliana, gambito Smith-Morra rehusado
French_Defense_Advance_Variation = Defensa francesa, variante del avance
French_Defense_Knight_Variation = Defensa francesa, variante del caballo
French_Defense_Exchange_Variation = Defensa francesa, variante del cambio
French_Defense_Tarrasch_Variation = Defensa francesa, variante Tarrasch
French_Defense_Normal_Variation = Defensa francesa, variante normal
French_Defense_Winawer_Variation = Defensa francesa, variante Winawer
French_Defense_Rubinstein_Variation = Defensa francesa, variante Rubinstein
French_Defense_Classical_Variation = Defensa francesa, variante clásica
French_Defense_La_Bourdonnais_Variation = Defensa francesa, variante La Bourdonnais
French_Defense_Queens_Knight = Defensa francesa, caballo de dama
French_Defense_Kings_Indian_Attack = Defensa francesa, ataque indio de rey
French_Defense_Steiner_Variation = Defensa francesa, variante Steiner
French_Defense_Two_Knights_Variation = Defensa francesa, variante de los dos caballos
Queens_Pawn_Game_Accelerated_London_System = Apertura de peón de dama, sistema Londres acelerado
Queens_Pawn_Game_Chigorin_Variation = Apertura de peón de dama, variante Chigorin
Queens_Pawn_Game_Zukertort_Variation = Apertura de peón de dama, variante Zukertort
Queens_Pawn_Game_London_System = Apertura de peón de dama, sistema Londres
Queens_Pawn_Game_Colle_System = Apertura de peón de dama, sistema Colle
Queens_Pawn_Game_Symmetrical_Variation = Apertura de peón de dama, variante simétrica
Queens_Pawn_Game_Levitsky_Attack = Apertura de peón de dama, ataque Levitsky
Queens_Pawn_Game_Krause_Variation = Apertura de peón de dama, variante Krause
Queens_Pawn_Game_Torre_Attack = Apertura de peón de dama, ataque Torre
Italian_Game_Two_Knights_Defense = Apertura italiana, defensa de los dos caballos
Italian_Game_Classical_Variation = Apertura italiana, variante clásica
Italian_Game_Giuoco_Pianissimo = Apertura italiana, giuoco pianissimo
Italian_Game_Anti-Fried_Liver_Defense = Apertura italiana, defensa anti-Fried Liver
Italian_Game_Giuoco_Piano = Apertura italiana, giuoco piano
Italian_Game_Evans_Gambit = Apertura italiana, gambito Evans
Italian_Game_Scotch_Gambit = Apertura italiana, gambito escocés
Italian_Game_Blackburne-Kostic_Gambit = Apertura italiana, gambito Blackburne-Kostić
Italian_Game_Hungarian_Defense = Apertura italiana, defensa húngara
Caro-Kann_Defense_Advance_Variation = Defensa Caro-Kann, variante del avance
Caro-Kann_Defense_Exchange_Variation = Defensa Caro-Kann, variante del cambio
Caro-Kann_Defense_Classical_Variation = Defensa Caro-Kann, variante clásica
Caro-Kann_Defense_Two_Knights_Attack = Defensa Caro-Kann, ataque de los dos caballos
Caro-Kann_Defense_Panov_Attack = Defensa Caro-Kann, ataque Pánov
Caro-Kann_Defense_Hillbilly_Attack = Defensa Caro-Kann, ataque Hillbilly
Caro-Kann_Defense_Accelerated_Panov_Attack = Defensa Caro-Kann, ataque Pánov acelerado
Caro-Kann_Defense_Maroczy_Variation = Defensa Caro-Kann, variante Maróczy
Caro-Kann_Defense_Tartakower_Variation = Defensa Caro-Kann, variante Tartakower
Caro-Kann_Defense_Karpov_Variation = Defensa Caro-Kann, variante Kárpov
Scandinavian_Defense_Mieses-Kotroc_Variation = Defensa escandinava, variante Mieses-Kotroč
Scandinavian_Defense_Modern_Variation = Defensa escandinava, variante moderna
Scandinavian_Defense_Main_Line = Defensa escandinava, línea principal
Scandinavian_Defense_Gubinsky-Melts_Defense = Defensa escandinava, defensa Gubinsky-Melts
Scandinavian_Defense_Icelandic-Palme_Gambit = Defensa escandinava, gambito islandés-Palme
Scandinavian_Defense_Panov_Transfer = Defensa escandinava, transposición Pánov
Queens_Gambit_Declined_Marshall_Defense = Gambito de dama rehusado, defensa Marshall
Queens_Gambit_Declined_Albin_Countergambit = Gambito de dama rehusado, contragambito Albin
Queens_Gambit_Declined_Exchange_Variation = Gambito de dama rehusado, variante del cambio
Queens_Gambit_Declined_Modern_Variation = Gambito de dama rehusado, variante moderna
Queens_Gambit_Declined_Chigorin_Defense = Gambito de dama rehusado, defensa Chigorin
Queens_Gambit_Declined_Ragozin_Defense = Gambito de dama rehusado, defensa Ragozin
Queens_Gambit_Declined_Queens_Knight_Variation = Gambito de dama rehusado, variante del caballo de dama
Queens_Gambit_Declined_Baltic_Defense = Gambito de dama rehusado, defensa báltica
Queens_Gambit_Declined_Normal_Defense = Gambito de dama rehusado, defensa normal
Queens_Gambit_Declined_Three_Knights_Variation = Gambito de dama rehusado, variante de los tres caballos
Queens_Gambit_Declined_Harrwitz_Attack = Gambito de dama rehusado, ataque Harrwitz
Queens_Gambit_Declined_Semi-Tarrasch_Defense = Gambito de dama rehusado, defensa semi-Tarrasch
Queens_Gambit_Declined_Tarrasch_Defense = Gambito de dama rehusado, defensa Tarrasch
English_Opening_Kings_English_Variation = Apertura inglesa, variante inglesa de rey
English_Opening_Symmetrical_Variation = Apertura inglesa, variante simétrica
English_Opening_Anglo-Indian_Defense = Apertura inglesa, defensa angloindia
English_Opening_Agincourt_Defense = Apertura inglesa, defensa Agincourt
English_Opening_Anglo-Scandinavian_Defense = Apertura inglesa, defensa angloescandinava
English_Opening_Caro-Kann_Defensive_System = Apertura inglesa, sistema defensivo Caro-Kann
Ruy_Lopez_Morphy_Defense = Apertura española, defensa Morphy
Ruy_Lopez_Berlin_Defense = Apertura española, defensa berlinesa
Ruy_Lopez_Steinitz_Defense = Apertura española, defensa Steinitz
Ruy_Lopez_Classical_Variation = Apertura española, variante clásica
Ruy_Lopez_Exchange_Variation = Apertura española, variante del cambio
Ruy_Lopez_Bird_Variation = Apertura española, variante Bird
Ruy_Lopez_Cozio_Defense = Apertura española, defensa Cozio
Ruy_Lopez_Schliemann_Defense = Apertura española, defensa Schliemann
Ruy_Lopez_Closed = Apertura española, variante cerrada
Ruy_Lopez_Open = Apertura española, variante abierta
Ruy_Lopez_Marshall_Attack = Apertura española, ataque Marshall
Indian_Defense_Budapest_Defense = Defensa india, defensa Budapest
Indian_Defense_Normal_Variation = Defensa india, variante normal
Indian_Defense_London_System = Defensa india, sistema Londres
Scotch_Game_Scotch_Gambit = Apertura escocesa, gambito escocés
Scotch_Game_Classical_Variation = Apertura escocesa, variante clásica
Scotch_Game_Schmidt_Variation = Apertura escocesa, variante Schmidt
Scotch_Game_Goring_Gambit = Apertura escocesa, gambito Göring
Russian_Game_Stafford_Gambit = Defensa rusa, gambito Stafford
Russian_Game_Italian_Variation = Defensa rusa, variante italiana
Russian_Game_Three_Knights_Game = Defensa rusa, partida de los tres caballos
Russian_Game_Modern_Attack = Defensa rusa, ataque moderno
Russian_Game_Classical_Attack = Defensa rusa, ataque clásico
Kings_Gambit_Accepted_MacLeod_Defense = Gambito de rey aceptado, defensa MacLeod
Kings_Gambit_Accepted_Fischer_Defense = Gambito de rey aceptado, defensa Fischer
Kings_Gambit_Accepted_Kings_Knights_Gambit = Gambito de rey aceptado, gambito del caballo de rey
Kings_Gambit_Accepted_Bishops_Gambit = Gambito de rey aceptado, gambito del alfil
Kings_Gambit_Accepted_Cunningham_Defense = Gambito de rey aceptado, defensa Cunningham
Kings_Gambit_Accepted_Modern_Defense = Gambito de rey aceptado, defensa moderna
Kings_Gambit_Accepted_Schallopp_Defense = Gambito de rey aceptado, defensa Schallopp
Slav_Defense_Exchange_Variation = Defensa eslava, variante del cambio
Slav_Defense_Three_Knights_Variation = Defensa eslava, variante de los tres caballos
Slav_Defense_Modern_Line = Defensa eslava, línea moderna
Slav_Defense_Quiet_Variation = Defensa eslava, variante tranquila
Vienna_Game_Vienna_Gambit = Partida vienesa, gambito vienés
Vienna_Game_Stanley_Variation = Partida vienesa, variante Stanley
Vienna_Game_Max_Lange_Defense = Partida vienesa, defensa Max Lange
Queens_Gambit_Accepted_Old_Variation = Gambito de dama aceptado, variante antigua
Queens_Gambit_Accepted_Central_Variation = Gambito de dama aceptado, variante central
Kings_Indian_Defense_Normal_Variation = Defensa india de rey, variante normal
Kings_Indian_Defense_Orthodox_Variation = Defensa india de rey, variante ortodoxa
Kings_Indian_Defense_Fianchetto_Variation = Defensa india de rey, variante del fianchetto
Kings_Indian_Defense_Samisch_Variation = Defensa india de rey, variante Sämisch
Kings_Indian_Defense_Four_Pawns_Attack = Defensa india de rey, ataque de los cuatro peones
Benoni_Defense_Old_Benoni = Defensa Benoni, Benoni antigua
Benoni_Defense_Benoni_Gambit_Accepted = Defensa Benoni, gambito Benoni aceptado
Benoni_Defense_French_Benoni = Defensa Benoni, Benoni francesa
Benoni_Defense_Modern_Variation = Defensa Benoni, variante moderna
Kings_Gambit_Declined_Queens_Knight_Defense = Gambito de rey rehusado, defensa del caballo de dama
Kings_Gambit_Declined_Falkbeer_Countergambit = Gambito de rey rehusado, contragambito Falkbeer
Kings_Gambit_Declined_Classical_Variation = Gambito de rey rehusado, variante clásica
Grunfeld_Defense_Exchange_Variation = Defensa Grünfeld, variante del cambio
Grunfeld_Defense_Three_Knights_Variation = Defensa Grünfeld, variante de los tres caballos
