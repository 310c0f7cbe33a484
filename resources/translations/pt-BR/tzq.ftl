# Velmora interface texts: Portuguese (Brazil).
# The ids are fixed by the program; only the texts are translated.

## Side-panel tabs

search = Busca e problemas
settings = Configurações
current_puzzle = Problema atual

## Search tab

min_rating = Rating mínimo
max_rating = Rating máximo
min_popularity = Popularidade mínima
tactics_theme = Tema tático
in_opening = Na abertura
variation = Variante
side = Cor
any = Qualquer
white = Brancas
black = Pretas
promotion_piece = Peça de promoção
btn_search = Buscar
themes_all = Todos os temas
any_opening = Qualquer abertura

## Settings tab

engine_path = Caminho do motor
select = Selecionar
pgn_path = Caminho da base PGN
piece_theme = Conjunto de peças
board_theme = Tema do tabuleiro
language = Idioma
pdf_number_of_pages = Número de páginas do PDF
get_first_puzzles1 = Buscar os primeiros
get_first_puzzles2 = problemas
save = Salvar
error_reading_config = Não foi possível abrir o arquivo de configurações.
error_saving = Erro ao salvar as configurações.
settings_saved = Configurações salvas.
settings_file_kept_bad = O arquivo de configurações não pôde ser lido por completo; ele foi guardado como settings.json.bad.
settings_file_unreadable = O arquivo de configurações não pôde ser lido; ele fica como está e as configurações não são salvas nele.

## Language names

english = Inglês
portuguese = Português
spanish = Espanhol
french = Francês
chinese = Chinês
dutch = Holandês

## Current-puzzle tab; the four counters are followed directly by their number

puzzle_link = Link do problema
copy = Copiar
open = Abrir
fen = FEN
rating = Rating:{" "}
rd = Desvio do rating:{" "}
popularity = Popularidade:{" "}
times_played = Vezes jogado:{" "}
themes = Temas
url = Link da partida
screenshot = Captura de tela
export_pdf_btn = Exportar PDF
export_pgn = Exportar PGN
no_puzzle = Nenhum problema carregado.

## Puzzle solving and search results

white_to_move = Brancas jogam
black_to_move = Pretas jogam
correct_move = Correto! Continue.
correct_puzzle = Problema resolvido!
all_puzzles_done = Você resolveu todos os problemas!
wrong_move_white_play = Lance errado. As brancas jogam, tente de novo.
wrong_move_black_play = Lance errado. As pretas jogam, tente de novo.
no_puzzle_found = Nenhum problema encontrado.
use_search = Use a aba de busca para encontrar problemas.

## Puzzle-database dialog

db_not_found = Base de problemas não encontrada
do_you_wanna_download = Deseja baixar a base de problemas do Lichess?
download_size_info = O download tem cerca de 250 MB e ocupa cerca de 1 GB depois de descompactado.
downloading = Baixando...
download_btn = Baixar
puzzle_file_by_hand = Sem conexão com a rede, coloque o arquivo de problemas do Lichess descompactado (CSV) neste caminho e inicie o Velmora de novo:

## Piece words of move texts (Nf3, e8=Q)

king = R
queen = D
rook = T
bishop = B
knight = C

## PDF captions: puzzle number, this text, then the opponent's move. The PDF text font has no accents,
# so the Latin-script captions stay plain ASCII.

pdf_white_to_move = . Jogam as brancas depois de ...
pdf_black_to_move = . Jogam as pretas depois de{" "}

## Puzzle themes, by their key in the puzzle file

opening = Abertura
middlegame = Meio-jogo
endgame = Final
rookEndgame = Final de torres
bishopEndgame = Final de bispos
pawnEndgame = Final de peões
knightEndgame = Final de cavalos
queenEndgame = Final de damas
queenRookEndgame = Final de dama e torre
advancedPawn = Peão avançado
attackingF2F7 = Ataque a f2 ou f7
capturingDefender = Capturar o defensor
discoveredAttack = Ataque descoberto
doubleCheck = Xeque duplo
exposedKing = Rei exposto
fork = Garfo
hangingPiece = Peça solta
kingsideAttack = Ataque na ala do rei
pin = Cravada
queensideAttack = Ataque na ala da dama
sacrifice = Sacrifício
skewer = Espeto
trappedPiece = Peça presa
attraction = Atração
clearance = Liberação
defensiveMove = Lance defensivo
deflection = Desvio
interference = Interferência
intermezzo = Lance intermediário
quietMove = Lance tranquilo
xRayAttack = Ataque em raio X
zugzwang = Zugzwang
mate = Xeque-mate
mateIn1 = Mate em 1
mateIn2 = Mate em 2
mateIn3 = Mate em 3
mateIn4 = Mate em 4
mateIn5 = Mate em 5 ou mais
anastasiaMate = Mate de Anastácia
arabianMate = Mate árabe
backRankMate = Mate na última fileira
balestraMate = Mate Balestra
blindSwineMate = Mate dos porcos cegos
bodenMate = Mate de Boden
cornerMate = Mate no canto
doubleBishopMate = Mate de dois bispos
dovetailMate = Mate cauda de andorinha
hookMate = Mate do gancho
killBoxMate = Mate da caixa
pillsburysMate = Mate de Pillsbury
morphysMate = Mate de Morphy
operaMate = Mate da ópera
triangleMate = Mate do triângulo
vukovicMate = Mate de Vuković
smotheredMate = Mate sufocado
castling = Roque
enPassant = En passant
promotion = Promoção
underPromotion = Subpromoção
equality = Igualdade
advantage = Vantagem
crushing = Esmagador
oneMove = Problema de um lance
short = Problema curto
long = Problema longo
veryLong = Problema muito longo
master = Partidas de mestres
masterVsMaster = Partidas entre mestres
superGM = Partidas de super GMs

## Opening families, by their opening tag in the puzzle file

Sicilian_Defense = Defesa Siciliana
French_Defense = Defesa Francesa
Queens_Pawn_Game = Jogo do Peão da Dama
Italian_Game = Jogo Italiano
Caro-Kann_Defense = Defesa Caro-Kann
Scandinavian_Defense = Defesa Escandinava
Queens_Gambit_Declined = Gambito da Dama Recusado
English_Opening = Abertura Inglesa
Ruy_Lopez = Ruy López
Indian_Defense = Defesa Índia
Scotch_Game = Jogo Escocês
Russian_Game = Defesa Russa
Philidor_Defense = Defesa Philidor
Modern_Defense = Defesa Moderna
Four_Knights_Game = Abertura dos Quatro Cavalos
Kings_Gambit_Accepted = Gambito do Rei Aceito
Zukertort_Opening = Abertura Zukertort
Bishops_Opening = Abertura do Bispo
Slav_Defense = Defesa Eslava
Pirc_Defense = Defesa Pirc
Kings_Pawn_Game = Jogo do Peão do Rei
Vienna_Game = Jogo Vienense
Queens_Gambit_Accepted = Gambito da Dama Aceito
Kings_Indian_Defense = Defesa Índia do Rei
Benoni_Defense = Defesa Benoni
Nimzowitsch_Defense = Defesa Nimzowitsch
Alekhine_Defense = Defesa Alekhine
Nimzo-Larsen_Attack = Ataque Nimzo-Larsen
Horwitz_Defense = Defesa Horwitz
Kings_Gambit_Declined = Gambito do Rei Recusado
Owen_Defense = Defesa Owen
Bird_Opening = Abertura Bird
Dutch_Defense = Defesa Holandesa
Nimzo-Indian_Defense = Defesa Nimzo-Índia
Vant_Kruijs_Opening = Abertura Van't Kruijs
Semi-Slav_Defense = Defesa Semi-Eslava
Center_Game = Jogo do Centro
Hungarian_Opening = Abertura Húngara
Three_Knights_Opening = Abertura dos Três Cavalos
Ponziani_Opening = Abertura Ponziani
Englund_Gambit = Gambito Englund
Grunfeld_Defense = Defesa Grünfeld
Blackmar-Diemer_Gambit = Gambito Blackmar-Diemer
Elephant_Gambit = Gambito do Elefante
Polish_Opening = Abertura Polonesa
Danish_Gambit = Gambito Dinamarquês
Kings_Indian_Attack = Ataque Índio do Rei
Trompowsky_Attack = Ataque Trompowsky
English_Defense = Defesa Inglesa
Grob_Opening = Abertura Grob
Rapport-Jobava_System = Sistema Rapport-Jobava
Tarrasch_Defense = Defesa Tarrasch
Catalan_Opening = Abertura Catalã
Reti_Opening = Abertura Réti
Queens_Indian_Defense = Defesa Índia da Dama
London_System = Sistema Londres

## Variations, by their full tag in the puzzle file

Any_Variation = Qualquer variante
Sicilian_Defense_Bowdler_Attack = Defesa Siciliana: Ataque Bowdler
Sicilian_Defense_Old_Sicilian = Defesa Siciliana: Siciliana Antiga
Sicilian_Defense_Closed = Defesa Siciliana: Variante Fechada
Sicilian_Defense_Najdorf_Variation = Defesa Siciliana: Variante Najdorf
Sicilian_Defense_Alapin_Variation = Defesa Siciliana: Variante Alapin
Sicilian_Defense_Modern_Variations = Defesa Siciliana: Variantes Modernas
Sicilian_Defense_Smith-Morra_Gambit = Defesa Siciliana: Gambito Smith-Morra
Sicilian_Defense_McDonnell_Attack = Defesa Siciliana: Ataque McDonnell
Sicilian_Defense_Open = Defesa Siciliana: Variante Aberta
Sicilian_Defense_Taimanov_Variation = Defesa Siciliana: Variante Taimanov
Sicilian_Defense_French_Variation = Defesa Siciliana: Variante Francesa
Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack = Defesa Siciliana: Ataque Nezhmetdinov-Rossolimo
Sicilian_Defense_Accelerated_Dragon = Defesa Siciliana: Dragão Acelerado
Sicilian_Defense_Dragon_Variation = Defesa Siciliana: Variante do Dragão
Sicilian_Defense_Kan_Variation = Defesa Siciliana: Variante Kan
Sicilian_Defense_Lowenthal_Variation = Defesa Siciliana: Variante Löwenthal
Sicilian_Defense_Lasker-Pelikan_Variation = Defesa Siciliana: Variante Lasker-Pelikan
Sicilian_Defense_Four_Knights_Variation = Defesa Siciliana: Variante dos Quatro Cavalos
Sicilian_Defense_OKelly_Variation = Defesa Siciliana: Variante O'Kelly
Sicilian_Defense_Smith-Morra_Gambit_Accepted = Defesa Siciliana: Gambito Smith-Morra Aceito
Sicilian_Defense_Grand_Prix_Attack = Defesa Siciliana: Ataque Grand Prix
Sicilian_Defense_Hyperaccelerated_Fianchetto = Defesa Siciliana: Fianqueto Hiperacelerado
Sicilian_Defense_Hyperaccelerated_Dragon = Defesa Siciliana: Dragão Hiperacelerado
Sicilian_Defense_Delayed_Alapin_Variation = Defesa Siciliana: Variante Alapin Retardada
Sicilian_Defense_Wing_Gambit = Defesa Siciliana: Gambito da Ala
Sicilian_Defense_Classical_Variation = Defesa Siciliana: Variante Clássica
Sicilian_Defense_Staunton-Cochrane_Variation = Defesa Siciliana: Variante Staunton-Cochrane
Sicilian_Defense_Marshall_Gambit = Defesa Siciliana: Gambito Marshall
Sicilian_Defense_Scheveningen_Variation = Defesa Siciliana: Variante Scheveningen
Sicilian_Defense_Smith-Morra_Gambit_Declined = Defesa Siciliana: Gambito Smith-Morra Recusado
French_Defense_Advance_Variation = Defesa Francesa: Variante do Avanço
French_Defense_Knight_Variation = Defesa Francesa: Variante do Cavalo
French_Defense_Exchange_Variation = Defesa Francesa: Variante das Trocas
French_Defense_Tarrasch_Variation = Defesa Francesa: Variante Tarrasch
French_Defense_Normal_Variation = Defesa Francesa: Variante Normal
French_Defense_Winawer_Variation = Defesa Francesa: Variante Winawer
French_Defense_Rubinstein_Variation = Defesa Francesa: Variante Rubinstein
French_Defense_Classical_Variation = Defesa Francesa: Variante Clássica
French_Defense_La_Bourdonnais_Variation = Defesa Francesa: Variante La Bourdonnais
French_Defense_Queens_Knight = Defesa Francesa: Cavalo da Dama
French_Defense_Kings_Indian_Attack = Defesa Francesa: Ataque Índio do Rei
French_Defense_Steiner_Variation = Defesa Francesa: Variante Steiner
French_Defense_Two_Knights_Variation = Defesa Francesa: Variante dos Dois Cavalos
Queens_Pawn_Game_Accelerated_London_System = Jogo do Peão da Dama: Sistema Londres Acelerado
Queens_Pawn_Game_Chigorin_Variation = Jogo do Peão da Dama: Variante Chigorin
Queens_Pawn_Game_Zukertort_Variation = Jogo do Peão da Dama: Variante Zukertort
Queens_Pawn_Game_London_System = Jogo do Peão da Dama: Sistema Londres
Queens_Pawn_Game_Colle_System = Jogo do Peão da Dama: Sistema Colle
Queens_Pawn_Game_Symmetrical_Variation = Jogo do Peão da Dama: Variante Simétrica
Queens_Pawn_Game_Levitsky_Attack = Jogo do Peão da Dama: Ataque Levitsky
Queens_Pawn_Game_Krause_Variation = Jogo do Peão da Dama: Variante Krause
Queens_Pawn_Game_Torre_Attack = Jogo do Peão da Dama: Ataque Torre
Italian_Game_Two_Knights_Defense = Jogo Italiano: Defesa dos Dois Cavalos
Italian_Game_Classical_Variation = Jogo Italiano: Variante Clássica
Italian_Game_Giuoco_Pianissimo = Jogo Italiano: Giuoco Pianissimo
Italian_Game_Anti-Fried_Liver_Defense = Jogo Italiano: Defesa Anti-Fried Liver
Italian_Game_Giuoco_Piano = Jogo Italiano: Giuoco Piano
Italian_Game_Evans_Gambit = Jogo Italiano: Gambito Evans
Italian_Game_Scotch_Gambit = Jogo Italiano: Gambito Escocês
Italian_Game_Blackburne-Kostic_Gambit = Jogo Italiano: Gambito Blackburne-Kostić
Italian_Game_Hungarian_Defense = Jogo Italiano: Defesa Húngara
Caro-Kann_Defense_Advance_Variation = Defesa Caro-Kann: Variante do Avanço
Caro-Kann_Defense_Exchange_Variation = Defesa Caro-Kann: Variante das Trocas
Caro-Kann_Defense_Classical_Variation = Defesa Caro-Kann: Variante Clássica
Caro-Kann_Defense_Two_Knights_Attack = Defesa Caro-Kann: Ataque dos Dois Cavalos
Caro-Kann_Defense_Panov_Attack = Defesa Caro-Kann: Ataque Panov
Caro-Kann_Defense_Hillbilly_Attack = Defesa Caro-Kann: Ataque Hillbilly
Caro-Kann_Defense_Accelerated_Panov_Attack = Defesa Caro-Kann: Ataque Panov Acelerado
Caro-Kann_Defense_Maroczy_Variation = Defesa Caro-Kann: Variante Maróczy
Caro-Kann_Defense_Tartakower_Variation = Defesa Caro-Kann: Variante Tartakower
Caro-Kann_Defense_Karpov_Variation = Defesa Caro-Kann: Variante Karpov
Scandinavian_Defense_Mieses-Kotroc_Variation = Defesa Escandinava: Variante Mieses-Kotroč
Scandinavian_Defense_Modern_Variation = Defesa Escandinava: Variante Moderna
Scandinavian_Defense_Main_Line = Defesa Escandinava: Linha Principal
Scandinavian_Defense_Gubinsky-Melts_Defense = Defesa Escandinava: Defesa Gubinsky-Melts
Scandinavian_Defense_Icelandic-Palme_Gambit = Defesa Escandinava: Gambito Islandês-Palme
Scandinavian_Defense_Panov_Transfer = Defesa Escandinava: Transposição Panov
Queens_Gambit_Declined_Marshall_Defense = Gambito da Dama Recusado: Defesa Marshall
Queens_Gambit_Declined_Albin_Countergambit = Gambito da Dama Recusado: Contragambito Albin
Queens_Gambit_Declined_Exchange_Variation = Gambito da Dama Recusado: Variante das Trocas
Queens_Gambit_Declined_Modern_Variation = Gambito da Dama Recusado: Variante Moderna
Queens_Gambit_Declined_Chigorin_Defense = Gambito da Dama Recusado: Defesa Chigorin
Queens_Gambit_Declined_Ragozin_Defense = Gambito da Dama Recusado: Defesa Ragozin
Queens_Gambit_Declined_Queens_Knight_Variation = Gambito da Dama Recusado: Variante do Cavalo da Dama
Queens_Gambit_Declined_Baltic_Defense = Gambito da Dama Recusado: Defesa Báltica
Queens_Gambit_Declined_Normal_Defense = Gambito da Dama Recusado: Defesa Normal
Queens_Gambit_Declined_Three_Knights_Variation = Gambito da Dama Recusado: Variante dos Três Cavalos
Queens_Gambit_Declined_Harrwitz_Attack = Gambito da Dama Recusado: Ataque Harrwitz
Queens_Gambit_Declined_Semi-Tarrasch_Defense = Gambito da Dama Recusado: Defesa Semi-Tarrasch
Queens_Gambit_Declined_Tarrasch_Defense = Gambito da Dama Recusado: Defesa Tarrasch
English_Opening_Kings_English_Variation = Abertura Inglesa: Variante Inglesa do Rei
English_Opening_Symmetrical_Variation = Abertura Inglesa: Variante Simétrica
English_Opening_Anglo-Indian_Defense = Abertura Inglesa: Defesa Anglo-Índia
English_Opening_Agincourt_Defense = Abertura Inglesa: Defesa Agincourt
English_Opening_Anglo-Scandinavian_Defense = Abertura Inglesa: Defesa Anglo-Escandinava
English_Opening_Caro-Kann_Defensive_System = Abertura Inglesa: Sistema Defensivo Caro-Kann
Ruy_Lopez_Morphy_Defense = Ruy López: Defesa Morphy
Ruy_Lopez_Berlin_Defense = Ruy López: Defesa Berlinense
Ruy_Lopez_Steinitz_Defense = Ruy López: Defesa Steinitz
Ruy_Lopez_Classical_Variation = Ruy López: Variante Clássica
Ruy_Lopez_Exchange_Variation = Ruy López: Variante das Trocas
Ruy_Lopez_Bird_Variation = Ruy López: Variante Bird
Ruy_Lopez_Cozio_Defense = Ruy López: Defesa Cozio
Ruy_Lopez_Schliemann_Defense = Ruy López: Defesa Schliemann
Ruy_Lopez_Closed = Ruy López: Variante Fechada
Ruy_Lopez_Open = Ruy López: Variante Aberta
Ruy_Lopez_Marshall_Attack = Ruy López: Ataque Marshall
Indian_Defense_Budapest_Defense = Defesa Índia: Defesa Budapeste
Indian_Defense_Normal_Variation = Defesa Índia: Variante Normal
Indian_Defense_London_System = Defesa Índia: Sistema Londres
Scotch_Game_Scotch_Gambit = Jogo Escocês: Gambito Escocês
Scotch_Game_Classical_Variation = Jogo Escocês: Variante Clássica
Scotch_Game_Schmidt_Variation = Jogo Escocês: Variante Schmidt
Scotch_Game_Goring_Gambit = Jogo Escocês: Gambito Göring
Russian_Game_Stafford_Gambit = Defesa Russa: Gambito Stafford
Russian_Game_Italian_Variation = Defesa Russa: Variante Italiana
Russian_Game_Three_Knights_Game = Defesa Russa: Jogo dos Três Cavalos
Russian_Game_Modern_Attack = Defesa Russa: Ataque Moderno
Russian_Game_Classical_Attack = Defesa Russa: Ataque Clássico
Kings_Gambit_Accepted_MacLeod_Defense = Gambito do Rei Aceito: Defesa MacLeod
Kings_Gambit_Accepted_Fischer_Defense = Gambito do Rei Aceito: Defesa Fischer
Kings_Gambit_Accepted_Kings_Knights_Gambit = Gambito do Rei Aceito: Gambito do Cavalo do Rei
Kings_Gambit_Accepted_Bishops_Gambit = Gambito do Rei Aceito: Gambito do Bispo
Kings_Gambit_Accepted_Cunningham_Defense = Gambito do Rei Aceito: Defesa Cunningham
Kings_Gambit_Accepted_Modern_Defense = Gambito do Rei Aceito: Defesa Moderna
Kings_Gambit_Accepted_Schallopp_Defense = Gambito do Rei Aceito: Defesa Schallopp
Slav_Defense_Exchange_Variation = Defesa Eslava: Variante das Trocas
Slav_Defense_Three_Knights_Variation = Defesa Eslava: Variante dos Três Cavalos
Slav_Defense_Modern_Line = Defesa Eslava: Linha Moderna
Slav_Defense_Quiet_Variation = Defesa Eslava: Variante Tranquila
Vienna_Game_Vienna_Gambit = Jogo Vienense: Gambito Vienense
Vienna_Game_Stanley_Variation = Jogo Vienense: Variante Stanley
Vienna_Game_Max_Lange_Defense = Jogo Vienense: Defesa Max Lange
Queens_Gambit_Accepted_Old_Variation = Gambito da Dama Aceito: Variante Antiga
Queens_Gambit_Accepted_Central_Variation = Gambito da Dama Aceito: Variante Central
Kings_Indian_Defense_Normal_Variation = Defesa Índia do Rei: Variante Normal
Kings_Indian_Defense_Orthodox_Variation = Defesa Índia do Rei: Variante Ortodoxa
Kings_Indian_Defense_Fianchetto_Variation = Defesa Índia do Rei: Variante do Fianqueto
Kings_Indian_Defense_Samisch_Variation = Defesa Índia do Rei: Variante Sämisch
Kings_Indian_Defense_Four_Pawns_Attack = Defesa Índia do Rei: Ataque dos Quatro Peões
Benoni_Defense_Old_Benoni = Defesa Benoni: Benoni Antiga
Benoni_Defense_Benoni_Gambit_Accepted = Defesa Benoni: Gambito Benoni Aceito
Benoni_Defense_French_Benoni = Defesa Benoni: Benoni Francesa
Benoni_Defense_Modern_Variation = Defesa Benoni: Variante Moderna
Kings_Gambit_Declined_Queens_Knight_Defense = Gambito do Rei Recusado: Defesa do Cavalo da Dama
Kings_Gambit_Declined_Falkbeer_Countergambit = Gambito do Rei Recusado: Contragambito Falkbeer
Kings_Gambit_Declined_Classical_Variation = Gambito do Rei Recusado: Variante Clássica
Grunfeld_Defense_Exchange_Variation = Defesa Grünfeld: Variante das Trocas
Grunfeld_Defense_Three_Knights_Variation = Defesa Grünfeld: Variante dos Três Cavalos
