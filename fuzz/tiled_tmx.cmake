rux_fuzz(tiled_tmx LIBS ruxtiled ruxlevel)
