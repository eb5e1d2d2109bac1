rux_fuzz(tiled_tmj LIBS ruxtiled ruxlevel)
