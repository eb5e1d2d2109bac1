function main()
	--[[ x
]] rux_add("a", "", RUX_Sprite)
end