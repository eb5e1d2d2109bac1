rux_fuzz(world LIBS ruxlevel)
