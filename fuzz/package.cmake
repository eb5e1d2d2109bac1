rux_fuzz(package LIBS ruxpackage)
