# Velmora interface texts: Chinese (Simplified).
# The ids are fixed by the program; only the texts are translated.

## Side-panel tabs

search = 搜索与谜题
settings = 设置
current_puzzle = 当前谜题

## Search tab

min_rating = 最低等级分
max_rating = 最高等级分
min_popularity = 最低受欢迎度
tactics_theme = 战术主题
in_opening = 所属开局
variation = 变例
side = 执子方
any = 任意
white = 白方
black = 黑方
promotion_piece = 升变棋子
btn_search = 搜索
themes_all = 所有主题
any_opening = 任意开局

## Settings tab

engine_path = 引擎路径
select = 选择
pgn_path = PGN 数据库路径
piece_theme = 棋子样式
board_theme = 棋盘主题
language = 语言
pdf_number_of_pages = PDF 页数
get_first_puzzles1 = 获取前
get_first_puzzles2 = 个谜题
save = 保存
error_reading_config = 无法打开设置文件。
error_saving = 保存设置时出错。
settings_saved = 设置已保存。
settings_file_kept_bad = 无法完整读取设置文件；已将其保存为 settings.json.bad。
settings_file_unreadable = 无法读取设置文件；该文件保持原样，设置不会保存到其中。

## Language names

english = 英语
portuguese = 葡萄牙语
spanish = 西班牙语
french = 法语
chinese = 中文
dutch = 荷兰语

## Current-puzzle tab; the four counters are followed directly by their number

puzzle_link = 谜题链接
copy = 复制
open = 打开
fen = FEN
rating = 等级分：
rd = 等级分偏差：
popularity = 受欢迎度：
times_played = 已玩次数：
themes = 主题
url = 对局链接
screenshot = 截图
export_pdf_btn = 导出 PDF
export_pgn = 导出 PGN
no_puzzle = 未加载谜题。

## Puzzle solving and search results

white_to_move = 白方走棋
black_to_move = 黑方走棋
correct_move = 正确！请继续。
correct_puzzle = 谜题已解开！
all_puzzles_done = 所有谜题均已完成！
wrong_move_white_play = 走法错误。白方走棋，请再试一次。
wrong_move_black_play = 走法错误。黑方走棋，请再试一次。
no_puzzle_found = 未找到谜题。
use_search = 请使用搜索标签页查找谜题。

## Puzzle-database dialog

db_not_found = 未找到谜题数据库
do_you_wanna_download = 是否下载 Lichess 谜题数据库？
download_size_info = 下载文件约 250 MB，解压后约 1 GB。
downloading = 正在下载...
download_btn = 下载
puzzle_file_by_hand = 没有网络连接时，把解压后的 Lichess 谜题文件（CSV）放到此路径，然后重新启动 Velmora：

## Piece words of move texts (Nf3, e8=Q)

king = 王
queen = 后
rook = 车
bishop = 象
knight = 马

## PDF captions: puzzle number, this text, then the opponent's move. The PDF text font has no accents,
# so the Latin-script captions stay plain ASCII.

pdf_white_to_move = . 白方走棋，黑方上一步：...
pdf_black_to_move = . 黑方走棋，白方上一步：

## Puzzle themes, by their key in the puzzle file

opening = 开局
middlegame = 中局
endgame = 残局
rookEndgame = 车残局
bishopEndgame = 象残局
pawnEndgame = 兵残局
knightEndgame = 马残局
queenEndgame = 后残局
queenRookEndgame = 后车残局
advancedPawn = 挺进的兵
attackingF2F7 = 攻击 f2 或 f7
capturingDefender = 吃掉防守子
discoveredAttack = 闪击
doubleCheck = 双将
exposedKing = 暴露的王
fork = 捉双
hangingPiece = 无保护的棋子
kingsideAttack = 王翼进攻
pin = 牵制
queensideAttack = 后翼进攻
sacrifice = 弃子
skewer = 串击
trappedPiece = 被困的棋子
attraction = 引入
clearance = 腾挪
defensiveMove = 防守着法
deflection = 引离
interference = 拦截
intermezzo = 中间着
quietMove = 静着
xRayAttack = X 光攻击
zugzwang = 楚茨文格
mate = 将杀
mateIn1 = 一步杀
mateIn2 = 两步杀
mateIn3 = 三步杀
mateIn4 = 四步杀
mateIn5 = 五步及以上杀
anastasiaMate = 阿纳斯塔西娅杀
arabianMate = 阿拉伯杀
backRankMate = 底线杀
balestraMate = 巴莱斯特拉杀
blindSwineMate = 盲猪杀
bodenMate = 博登杀
cornerMate = 角落杀
doubleBishopMate = 双象杀
dovetailMate = 燕尾杀
hookMate = 钩子杀
killBoxMate = 框杀
pillsburysMate = 皮尔斯伯里杀
morphysMate = 莫菲杀
operaMate = 歌剧院杀
triangleMate = 三角杀
vukovicMate = 武科维奇杀
smotheredMate = 闷杀
castling = 王车易位
enPassant = 吃过路兵
promotion = 升变
underPromotion = 低升变
equality = 均势
advantage = 优势
crushing = 压倒性优势
oneMove = 一步谜题
short = 短谜题
long = 长谜题
veryLong = 超长谜题
master = 大师对局
masterVsMaster = 大师之间的对局
superGM = 超级特级大师对局

## Opening families, by their opening tag in the puzzle file

Sicilian_Defense = 西西里防御
French_Defense = 法兰西防御
Queens_Pawn_Game = 后兵开局
Italian_Game = 意大利开局
Caro-Kann_Defense = 卡罗-卡恩防御
Scandinavian_Defense = 斯堪的纳维亚防御
Queens_Gambit_Declined = 后翼弃兵拒绝
English_Opening = 英国式开局
Ruy_Lopez = 西班牙开局
Indian_Defense = 印度防御
Scotch_Game = 苏格兰开局
Russian_Game = 俄罗斯防御
Philidor_Defense = 菲利多尔防御
Modern_Defense = 现代防御
Four_Knights_Game = 四马开局
Kings_Gambit_Accepted = 王翼弃兵接受
Zukertort_Opening = 楚克托特开局
Bishops_Opening = 象开局
Slav_Defense = 斯拉夫防御
Pirc_Defense = 皮尔茨防御
Kings_Pawn_Game = 王兵开局
Vienna_Game = 维也纳开局
Queens_Gambit_Accepted = 后翼弃兵接受
Kings_Indian_Defense = 古印度防御
Benoni_Defense = 别诺尼防御
Nimzowitsch_Defense = 尼姆佐维奇防御
Alekhine_Defense = 阿廖欣防御
Nimzo-Larsen_Attack = 尼姆佐-拉森进攻
Horwitz_Defense = 霍维茨防御
Kings_Gambit_Declined = 王翼弃兵拒绝
Owen_Defense = 欧文防御
Bird_Opening = 伯德开局
Dutch_Defense = 荷兰防御
Nimzo-Indian_Defense = 尼姆佐-印度防御
Vant_Kruijs_Opening = 范克鲁伊斯开局
Semi-Slav_Defense = 半斯拉夫防御
Center_Game = 中心开局
Hungarian_Opening = 匈牙利开局
Three_Knights_Opening = 三马开局
Ponziani_Opening = 庞齐亚尼开局
Englund_Gambit = 恩格伦弃兵
Grunfeld_Defense = 格林菲尔德防御
Blackmar-Diemer_Gambit = 布莱克马-迪默弃兵
Elephant_Gambit = 大象弃兵
Polish_Opening = 波兰开局
Danish_Gambit = 丹麦弃兵
Kings_Indian_Attack = 古印度进攻
Trompowsky_Attack = 特罗姆波夫斯基进攻
English_Defense = 英国式防御
Grob_Opening = 格罗布开局
Rapport-Jobava_System = 拉波特-约巴瓦体系
Tarrasch_Defense = 塔拉什防御
Catalan_Opening = 卡塔兰开局
Reti_Opening = 列蒂开局
Queens_Indian_Defense = 新印度防御
London_System = 伦敦体系

## Variations, by their full tag in the puzzle file

Any_Variation = 任意变例
Sicilian_Defense_Bowdler_Attack = 西西里防御：鲍德勒进攻
Sicilian_Defense_Old_Sicilian = 西西里防御：老式西西里
Sicilian_Defense_Closed = 西西里防御：封闭变例
Sicilian_Defense_Najdorf_Variation = 西西里防御：纳伊道夫变例
Sicilian_Defense_Alapin_Variation = 西西里防御：阿拉平变例
Sicilian_Defense_Modern_Variations = 西西里防御：各种现代变例
Sicilian_Defense_Smith-Morra_Gambit = 西西里防御：史密斯-莫拉弃兵
Sicilian_Defense_McDonnell_Attack = 西西里防御：麦克唐奈进攻
Sicilian_Defense_Open = 西西里防御：开放变例
Sicilian_Defense_Taimanov_Variation = 西西里防御：泰马诺夫变例
Sicilian_Defense_French_Variation = 西西里防御：法兰西变例
Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack = 西西里防御：涅日梅特季诺夫-罗索利莫进攻
Sicilian_Defense_Accelerated_Dragon = 西西里防御：加速龙式
Sicilian_Defense_Dragon_Variation = 西西里防御：龙式变例
Sicilian_Defense_Kan_Variation = 西西里防御：坎式变例
Sicilian_Defense_Lowenthal_Variation = 西西里防御：勒文塔尔变例
Sicilian_Defense_Lasker-Pelikan_Variation = 西西里防御：拉斯克-佩利坎变例
Sicilian_Defense_Four_Knights_Variation = 西西里防御：四马变例
Sicilian_Defense_OKelly_Variation = 西西里防御：奥凯利变例
Sicilian_Defense_Smith-Morra_Gambit_Accepted = 西西里防御：史密斯-莫拉弃兵接受
Sicilian_Defense_Grand_Prix_Attack = 西西里防御：大奖赛进攻
Sicilian_Defense_Hyperaccelerated_Fianchetto = 西西里防御：超加速侧翼出象
Sicilian_Defense_Hyperaccelerated_Dragon = 西西里防御：超加速龙式
Sicilian_Defense_Delayed_Alapin_Variation = 西西里防御：延迟阿拉平变例
Sicilian_Defense_Wing_Gambit = 西西里防御：侧翼弃兵
Sicilian_Defense_Classical_Variation = 西西里防御：古典变例
Sicilian_Defense_Staunton-Cochrane_Variation = 西西里防御：斯汤顿-科克伦变例
Sicilian_Defense_Marshall_Gambit = 西西里防御：马歇尔弃兵
Sicilian_Defense_Scheveningen_Variation = 西西里防御：舍维宁根变例
Sicilian_Defense_Smith-Morra_Gambit_Declined = 西西里防御：史密斯-莫拉弃兵拒绝
French_Defense_Advance_Variation = 法兰西防御：推进变例
French_Defense_Knight_Variation = 法兰西防御：跳马变例
French_Defense_Exchange_Variation = 法兰西防御：兑换变例
French_Defense_Tarrasch_Variation = 法兰西防御：塔拉什变例
French_Defense_Normal_Variation = 法兰西防御：常规变例
French_Defense_Winawer_Variation = 法兰西防御：维纳维尔变例
French_Defense_Rubinstein_Variation = 法兰西防御：鲁宾斯坦变例
French_Defense_Classical_Variation = 法兰西防御：古典变例
French_Defense_La_Bourdonnais_Variation = 法兰西防御：拉布尔多奈变例
French_Defense_Queens_Knight = 法兰西防御：后翼马
French_Defense_Kings_Indian_Attack = 法兰西防御：古印度进攻
French_Defense_Steiner_Variation = 法兰西防御：施泰纳变例
French_Defense_Two_Knights_Variation = 法兰西防御：双马变例
Queens_Pawn_Game_Accelerated_London_System = 后兵开局：加速伦敦体系
Queens_Pawn_Game_Chigorin_Variation = 后兵开局：奇戈林变例
Queens_Pawn_Game_Zukertort_Variation = 后兵开局：楚克托特变例
Queens_Pawn_Game_London_System = 后兵开局：伦敦体系
Queens_Pawn_Game_Colle_System = 后兵开局：科勒体系
Queens_Pawn_Game_Symmetrical_Variation = 后兵开局：对称变例
Queens_Pawn_Game_Levitsky_Attack = 后兵开局：列维茨基进攻
Queens_Pawn_Game_Krause_Variation = 后兵开局：克劳泽变例
Queens_Pawn_Game_Torre_Attack = 后兵开局：托雷进攻
Italian_Game_Two_Knights_Defense = 意大利开局：双马防御
Italian_Game_Classical_Variation = 意大利开局：古典变例
Italian_Game_Giuoco_Pianissimo = 意大利开局：极慢意大利
Italian_Game_Anti-Fried_Liver_Defense = 意大利开局：反炸肝防御
Italian_Game_Giuoco_Piano = 意大利开局：慢速意大利
Italian_Game_Evans_Gambit = 意大利开局：埃文斯弃兵
Italian_Game_Scotch_Gambit = 意大利开局：苏格兰弃兵
Italian_Game_Blackburne-Kostic_Gambit = 意大利开局：布莱克本-科斯蒂奇弃兵
Italian_Game_Hungarian_Defense = 意大利开局：匈牙利防御
Caro-Kann_Defense_Advance_Variation = 卡罗-卡恩防御：推进变例
Caro-Kann_Defense_Exchange_Variation = 卡罗-卡恩防御：兑换变例
Caro-Kann_Defense_Classical_Variation = 卡罗-卡恩防御：古典变例
Caro-Kann_Defense_Two_Knights_Attack = 卡罗-卡恩防御：双马进攻
Caro-Kann_Defense_Panov_Attack = 卡罗-卡恩防御：潘诺夫进攻
Caro-Kann_Defense_Hillbilly_Attack = 卡罗-卡恩防御：乡巴佬进攻
Caro-Kann_Defense_Accelerated_Panov_Attack = 卡罗-卡恩防御：加速潘诺夫进攻
Caro-Kann_Defense_Maroczy_Variation = 卡罗-卡恩防御：马罗齐变例
Caro-Kann_Defense_Tartakower_Variation = 卡罗-卡恩防御：塔塔科维尔变例
Caro-Kann_Defense_Karpov_Variation = 卡罗-卡恩防御：卡尔波夫变例
Scandinavian_Defense_Mieses-Kotroc_Variation = 斯堪的纳维亚防御：米泽斯-科特罗奇变例
Scandinavian_Defense_Modern_Variation = 斯堪的纳维亚防御：现代变例
Scandinavian_Defense_Main_Line = 斯堪的纳维亚防御：主线
Scandinavian_Defense_Gubinsky-Melts_Defense = 斯堪的纳维亚防御：古宾斯基-梅尔茨防御
Scandinavian_Defense_Icelandic-Palme_Gambit = 斯堪的纳维亚防御：冰岛-帕尔梅弃兵
Scandinavian_Defense_Panov_Transfer = 斯堪的纳维亚防御：潘诺夫转换
Queens_Gambit_Declined_Marshall_Defense = 后翼弃兵拒绝：马歇尔防御
Queens_Gambit_Declined_Albin_Countergambit = 后翼弃兵拒绝：阿尔宾反弃兵
Queens_Gambit_Declined_Exchange_Variation = 后翼弃兵拒绝：兑换变例
Queens_Gambit_Declined_Modern_Variation = 后翼弃兵拒绝：现代变例
Queens_Gambit_Declined_Chigorin_Defense = 后翼弃兵拒绝：奇戈林防御
Queens_Gambit_Declined_Ragozin_Defense = 后翼弃兵拒绝：拉戈津防御
Queens_Gambit_Declined_Queens_Knight_Variation = 后翼弃兵拒绝：后翼马变例
Queens_Gambit_Declined_Baltic_Defense = 后翼弃兵拒绝：波罗的海防御
Queens_Gambit_Declined_Normal_Defense = 后翼弃兵拒绝：常规防御
Queens_Gambit_Declined_Three_Knights_Variation = 后翼弃兵拒绝：三马变例
Queens_Gambit_Declined_Harrwitz_Attack = 后翼弃兵拒绝：哈维茨进攻
Queens_Gambit_Declined_Semi-Tarrasch_Defense = 后翼弃兵拒绝：半塔拉什防御
Queens_Gambit_Declined_Tarrasch_Defense = 后翼弃兵拒绝：塔拉什防御
English_Opening_Kings_English_Variation = 英国式开局：王翼英国式变例
English_Opening_Symmetrical_Variation = 英国式开局：对称变例
English_Opening_Anglo-Indian_Defense = 英国式开局：英印防御
English_Opening_Agincourt_Defense = 英国式开局：阿金库尔防御
English_Opening_Anglo-Scandinavian_Defense = 英国式开局：英国-斯堪的纳维亚防御
English_Opening_Caro-Kann_Defensive_System = 英国式开局：卡罗-卡恩防御体系
Ruy_Lopez_Morphy_Defense = 西班牙开局：莫菲防御
Ruy_Lopez_Berlin_Defense = 西班牙开局：柏林防御
Ruy_Lopez_Steinitz_Defense = 西班牙开局：斯坦尼茨防御
Ruy_Lopez_Classical_Variation = 西班牙开局：古典变例
Ruy_Lopez_Exchange_Variation = 西班牙开局：兑换变例
Ruy_Lopez_Bird_Variation = 西班牙开局：伯德变例
Ruy_Lopez_Cozio_Defense = 西班牙开局：科齐奥防御
Ruy_Lopez_Schliemann_Defense = 西班牙开局：施利曼防御
Ruy_Lopez_Closed = 西班牙开局：封闭变例
Ruy_Lopez_Open = 西班牙开局：开放变例
Ruy_Lopez_Marshall_Attack = 西班牙开局：马歇尔进攻
Indian_Defense_Budapest_Defense = 印度防御：布达佩斯防御
Indian_Defense_Normal_Variation = 印度防御：常规变例
Indian_Defense_London_System = 印度防御：伦敦体系
Scotch_Game_Scotch_Gambit = 苏格兰开局：苏格兰弃兵
Scotch_Game_Classical_Variation = 苏格兰开局：古典变例
Scotch_Game_Schmidt_Variation = 苏格兰开局：施密特变例
Scotch_Game_Goring_Gambit = 苏格兰开局：戈林弃兵
Russian_Game_Stafford_Gambit = 俄罗斯防御：斯塔福德弃兵
Russian_Game_Italian_Variation = 俄罗斯防御：意大利变例
Russian_Game_Three_Knights_Game = 俄罗斯防御：三马开局
Russian_Game_Modern_Attack = 俄罗斯防御：现代进攻
Russian_Game_Classical_Attack = 俄罗斯防御：古典进攻
Kings_Gambit_Accepted_MacLeod_Defense = 王翼弃兵接受：麦克劳德防御
Kings_Gambit_Accepted_Fischer_Defense = 王翼弃兵接受：菲舍尔防御
Kings_Gambit_Accepted_Kings_Knights_Gambit = 王翼弃兵接受：王翼马弃兵
Kings_Gambit_Accepted_Bishops_Gambit = 王翼弃兵接受：象弃兵
Kings_Gambit_Accepted_Cunningham_Defense = 王翼弃兵接受：坎宁安防御
Kings_Gambit_Accepted_Modern_Defense = 王翼弃兵接受：现代防御
Kings_Gambit_Accepted_Schallopp_Defense = 王翼弃兵接受：沙洛普防御
Slav_Defense_Exchange_Variation = 斯拉夫防御：兑换变例
Slav_Defense_Three_Knights_Variation = 斯拉夫防御：三马变例
Slav_Defense_Modern_Line = 斯拉夫防御：现代路线
Slav_Defense_Quiet_Variation = 斯拉夫防御：平稳变例
Vienna_Game_Vienna_Gambit = 维也纳开局：维也纳弃兵
Vienna_Game_Stanley_Variation = 维也纳开局：斯坦利变例
Vienna_Game_Max_Lange_Defense = 维也纳开局：马克斯·朗格防御
Queens_Gambit_Accepted_Old_Variation = 后翼弃兵接受：老式变例
Queens_Gambit_Accepted_Central_Variation = 后翼弃兵接受：中心变例
Kings_Indian_Defense_Normal_Variation = 古印度防御：常规变例
Kings_Indian_Defense_Orthodox_Variation = 古印度防御：正统变例
Kings_Indian_Defense_Fianchetto_Variation = 古印度防御：侧翼出象变例
Kings_Indian_Defense_Samisch_Variation = 古印度防御：塞米施变例
Kings_Indian_Defense_Four_Pawns_Attack = 古印度防御：四兵进攻
Benoni_Defense_Old_Benoni = 别诺尼防御：老式别诺尼
Benoni_Defense_Benoni_Gambit_Accepted = 别诺尼防御：别诺尼弃兵接受
Benoni_Defense_French_Benoni = 别诺尼防御：法兰西别诺尼
Benoni_Defense_Modern_Variation = 别诺尼防御：现代变例
Kings_Gambit_Declined_Queens_Knight_Defense = 王翼弃兵拒绝：后翼马防御
Kings_Gambit_Declined_Falkbeer_Countergambit = 王翼弃兵拒绝：法尔克贝尔反弃兵
Kings_Gambit_Declined_Classical_Variation = 王翼弃兵拒绝：古典变例
Grunfeld_Defense_Exchange_Variation = 格林菲尔德防御：兑换变例
Grunfeld_Defense_Three_Knights_Variation = 格林菲尔德防御：三马变例
