-- Drives Ardour 7 headless (ardour7-lua, "None (Dummy)" backend) for the plug-in tests.
-- One call runs one phase and prints lines the driver (run-ardour.sh) reads:
--   HARNESS <what> ...            progress and facts
--   CONTROL <symbol>=<value> ...  one line per input control of the plug-in
--   HARNESS-FAIL: <message>       a check failed (exit status 3); nothing after it
--   HARNESS-DONE <phase>          the phase finished and, where it changes the session, saved it
--
--   ardour7-lua harness.lua <phase> key=value...
-- phases:
--   create     dir= name= rate= seconds=       new session, stereo track "Test", a region of
--                                              `seconds` at 0 (silent; the driver then writes the
--                                              test signal into its sources)
--   plugin     dir= name= ptype= pid= [dry=PATH] [base=SYM=V;SYM=V] [default=PATH] [set=SYM=V;SYM=V] [out=PATH]
--                                              add the plug-in, list its controls, optionally
--                                              render before/after setting controls, save
--   controls   dir= name=                      reopen the session and list the controls again
--   automate   dir= name= sym= from= to= at= out=PATH
--                                              automation lane in Play mode, a step from `from`
--                                              to `to` at `at` seconds, render, save
-- Every phase also takes render=bounce|export (default bounce):
--   bounce  Track:bounce_range() through the track's processors up to its main outs (the
--           plug-in, fader and automation included); writes one mono file per channel into the
--           session and prints "HARNESS rendered ... left=... right=..." for the driver to join.
--   export  Session:simple_export() of the master bus to PATH.wav (32-bit float WAV, preset
--           export/harness-float.*, which must be in $HOME/.config/ardour7/export/). Ardour 7.3
--           corrupts its heap now and then in this path: the driver retries (see README).
-- Render paths are given without ".wav".

local PRESET = "0a7d6c39-2f4e-4b8e-9f3c-5ad1e0c0f002"
local TRACK = "Test"

local function say(s) print(s) io.stdout:flush() end

-- a file in the session folder (whether or not Session:path() ends with a slash)
local function in_session(file) return (Session:path():gsub("/*$", "/")) .. file end

local function fail(msg)
	say("HARNESS-FAIL: " .. msg)
	os.exit(3, false)
end

local function check(cond, msg) if not cond then fail(msg) end return cond end

local function fmt(v) return string.format("%.9g", v) end

local A = {}
local phase = arg[1]
for i = 2, #arg do
	local k, v = arg[i]:match("^([%w_]+)=(.*)$")
	check(k ~= nil, "argument not key=value: " .. arg[i])
	A[k] = v
end
local function need(k) return check(A[k] and A[k] ~= "", "missing argument " .. k .. "=") and A[k] end

local clock0 = ARDOUR.LuaAPI.monotonic_time()
local function elapsed() return string.format("%.3f", (ARDOUR.LuaAPI.monotonic_time() - clock0) / 1e6) end

---------------------------------------------------------------------------------------------------
-- engine and session

local function start_engine(rate)
	-- "None (Dummy)" is not in available_backends() on Debian's build, but set_backend finds it.
	local be = AudioEngine:set_backend("None (Dummy)", "", "")
	check(be and not be:isnil(), "Ardour has no \"None (Dummy)\" backend")
	check(be:set_device_name("Silence") == 0, "Dummy backend: cannot select device Silence")
	check(be:set_sample_rate(rate) == 0, "Dummy backend: cannot set rate " .. rate)
	check(be:set_buffer_size(1024) == 0, "Dummy backend: cannot set buffer size 1024")
	check(AudioEngine:start(false) == 0, "the audio engine did not start: " .. AudioEngine:get_last_backend_error())
	check(AudioEngine:running(), "the audio engine is not running")
	say(string.format("HARNESS engine backend=%s rate=%d t=%s", AudioEngine:current_backend_name(), rate, elapsed()))
end

local function open_session()
	local dir, name = need("dir"), need("name")
	start_engine(tonumber(A.rate or "48000"))
	local s = load_session(dir, name)
	check(s ~= nil and Session ~= nil, "cannot load session " .. dir .. "/" .. name .. ".ardour")
	say(string.format("HARNESS session loaded path=%s rate=%d t=%s", Session:path(), Session:nominal_sample_rate(), elapsed()))
end

local function save()
	check(Session:save_state("", false, false, false, false, false) == 0, "save_state failed")
	say("HARNESS saved " .. in_session(Session:name() .. ".ardour") .. " t=" .. elapsed())
end

local function track()
	local r = Session:route_by_name(TRACK)
	check(r and not r:isnil() and r:to_track() and not r:to_track():isnil(), "no track named " .. TRACK)
	return r
end

-- The track's outputs feed the master bus's inputs (what an export of the master needs).
local function feeds_master(t)
	for c = 0, 1 do
		if not t:output():audio(c):connected_to(Session:master_out():input():audio(c):name()) then return false end
	end
	return true
end

local function input_frames()
	local pl = track():to_track():playlist()
	check(pl:n_regions() == 1, "the track should hold exactly one region, has " .. pl:n_regions())
	for reg in pl:region_list():iter() do
		check(reg:position():samples() == 0, "the region does not start at 0")
		return reg:length():samples()
	end
end

---------------------------------------------------------------------------------------------------
-- plug-in and controls

local PTYPES = { lv2 = ARDOUR.PluginType.LV2, vst3 = ARDOUR.PluginType.VST3, lua = ARDOUR.PluginType.Lua }

local function find_plugin_info(ptype, pid)
	local t = check(PTYPES[ptype], "unknown plug-in type " .. ptype .. " (lv2, vst3 or lua)")
	local seen = {}
	for p in ARDOUR.LuaAPI.list_plugins():iter() do
		if p.type == t then
			seen[#seen + 1] = string.format("  %s | %s | %s", p.name, p.unique_id, p.path)
			-- a VST3 matches by name, class id, or the bundle path it was found in
			if p.unique_id == pid or p.name == pid or p.path:sub(1, #pid + 1) == pid .. "/" then return p end
		end
	end
	say("HARNESS known " .. ptype .. " plug-ins:")
	for _, l in ipairs(seen) do say(l) end
	fail("Ardour does not know the " .. ptype .. " plug-in " .. pid)
end

local function the_insert()
	local proc = track():nth_plugin(0)
	check(proc and not proc:isnil(), "no plug-in on track " .. TRACK)
	local pi = proc:to_insert()
	check(pi and not pi:isnil(), "the first plug-in is not a PluginInsert")
	return pi
end

-- Ardour's Lua has no port symbols: read them from the Controllable nodes of a saved state.
local function xml_unescape(s)
	return (s:gsub("&quot;", "\""):gsub("&apos;", "'"):gsub("&lt;", "<"):gsub("&gt;", ">"):gsub("&#10;", "\n"):gsub("&amp;", "&"))
end

local function symbols_of(pi)
	local snap = "harness-symbols"
	check(Session:save_state(snap, false, false, false, false, false) == 0, "save_state(" .. snap .. ") failed")
	local file = in_session(snap .. ".ardour")
	local f = check(io.open(file, "r"), "cannot read " .. file)
	local xml = f:read("a")
	f:close()
	os.remove(file)
	os.remove(file .. ".bak")
	local id = pi:to_stateful():id():to_s()
	local s = check(xml:find('<Processor id="' .. id .. '"', 1, true), "processor " .. id .. " not in the saved state")
	local e = xml:find("</Processor>", s, true) or #xml
	local map = {}
	for attrs in xml:sub(s, e):gmatch("<Controllable (.-)/>") do
		local a = {}
		for k, v in attrs:gmatch('([%w%-]+)="([^"]*)"') do a[k] = xml_unescape(v) end
		if a.parameter then map[tonumber(a.parameter)] = a.symbol end
	end
	return map
end

-- Every input control: { n (control number), port (parameter id), symbol, name, ac, desc }
local function controls(pi, want_symbols)
	local plug = pi:plugin(0)
	local syms = want_symbols and symbols_of(pi) or {}
	local list = {}
	for n = 0, plug:parameter_count() - 1 do
		local port, rv = plug:nth_parameter(n, false)
		if rv[2] and plug:parameter_is_control(port) and plug:parameter_is_input(port) then
			local ac = pi:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, port), false)
			if ac and not ac:isnil() then
				local _, d = plug:get_parameter_descriptor(port, ARDOUR.ParameterDescriptor())
				local name = plug:parameter_label(port)
				-- LV2 ports have symbols; VST3 and Lua parameters only names (a VST3 may have
				-- two "Bypass": its own and the host's): use the name, made unique
				local sym = syms[port]
				if not sym or sym == "" then
					sym = name:gsub("[^%w]+", "_")
					for _, c in ipairs(list) do
						if c.symbol == sym then sym = sym .. "_" .. port break end
					end
				end
				list[#list + 1] = { n = n, port = port, symbol = sym, name = name, ac = ac, desc = d[2] }
			end
		end
	end
	return list
end

-- Ardour's control value and the plug-in's own (Plugin::get_parameter) of each control;
-- `values` (from snapshot()) prints earlier values under today's symbols.
local function snapshot(pi, list)
	local v = {}
	for _, c in ipairs(list) do
		v[c.port] = { c.ac:get_value(), (ARDOUR.LuaAPI.get_plugin_insert_param(pi, c.n, false)) }
	end
	return v
end

local function dump(pi, list, tag, values)
	values = values or snapshot(pi, list)
	say("HARNESS controls " .. tag .. " count=" .. #list .. " t=" .. elapsed())
	for _, c in ipairs(list) do
		local v = values[c.port] or { 0 / 0, 0 / 0 }
		say(string.format("CONTROL %s=%s tag=%s index=%d default=%s lower=%s upper=%s plugin=%s name=%s",
			c.symbol, fmt(v[1]), tag, c.port, fmt(c.desc.normal), fmt(c.desc.lower), fmt(c.desc.upper), fmt(v[2]), c.name))
	end
end

local function by_symbol(list, sym)
	for _, c in ipairs(list) do if c.symbol == sym or c.name == sym then return c end end
	local names = {}
	for _, c in ipairs(list) do names[#names + 1] = c.symbol end
	fail("the plug-in has no control " .. sym .. " (has: " .. table.concat(names, " ") .. ")")
end

local function close_enough(a, b) return math.abs(a - b) <= 1e-6 * math.max(1, math.abs(a), math.abs(b)) end

---------------------------------------------------------------------------------------------------
-- export

local function export(path, frames)
	local folder, name = path:match("^(.*)/([^/]+)$")
	check(folder and name, "export path needs a folder: " .. path)
	os.remove(path .. ".wav")
	local e = Session:simple_export()
	check(e:set_preset(PRESET), "export preset " .. PRESET .. " not found in $HOME/.config/ardour7/export")
	e:set_folder(folder)
	e:set_name(name)
	e:set_range(0, frames)
	check(e:check_outputs(), "nothing to export: the master bus has no outputs")
	local t0 = ARDOUR.LuaAPI.monotonic_time()
	check(e:run_export(), "export of " .. path .. ".wav failed")
	local f = io.open(path .. ".wav", "rb")
	check(f, "export reported success but wrote no " .. path .. ".wav")
	local size = f:seek("end")
	f:close()
	say(string.format("HARNESS rendered file=%s.wav via=export frames=%d bytes=%d seconds=%.3f t=%s",
		path, frames, size, (ARDOUR.LuaAPI.monotonic_time() - t0) / 1e6, elapsed()))
end

local function bounce(path, frames)
	local t = track()
	local endpoint = t:main_outs()
	check(t:to_track():bounceable(endpoint, false), "the track cannot be bounced through its processors")
	local name = path:match("([^/]+)$")
	local t0 = ARDOUR.LuaAPI.monotonic_time()
	local reg = t:to_track():bounce_range(0, frames, ARDOUR.InterThreadInfo(), endpoint, false, "harness-" .. name, false)
	check(reg and not reg:isnil(), "bounce_range made no region for " .. name)
	local ar = reg:to_audioregion()
	check(ar:n_channels() == 2 and reg:length():samples() == frames,
		string.format("the bounce has %d channels and %d frames", ar:n_channels(), reg:length():samples()))
	say(string.format("HARNESS rendered file=%s.wav via=bounce frames=%d seconds=%.3f left=%s right=%s t=%s",
		path, frames, (ARDOUR.LuaAPI.monotonic_time() - t0) / 1e6,
		reg:source(0):to_filesource():path(), reg:source(1):to_filesource():path(), elapsed()))
end

local exported = false
local function render(path, frames)
	local how = A.render or "bounce"
	if how == "export" then
		exported = true
		export(path, frames)
	else
		check(how == "bounce", "render= must be bounce or export")
		bounce(path, frames)
	end
end

---------------------------------------------------------------------------------------------------
-- phases

local P = {}

function P.create()
	local dir, name = need("dir"), need("name")
	local rate = tonumber(A.rate or "48000")
	local frames = math.floor(tonumber(A.seconds or "4") * rate + 0.5)
	start_engine(rate)
	local s = create_session(dir, name, rate)
	check(s ~= nil and Session ~= nil, "cannot create session " .. name .. " in " .. dir)
	check(Session:nominal_sample_rate() == rate, "session rate is " .. Session:nominal_sample_rate())
	local tl = Session:new_audio_track(2, 2, nil, 1, TRACK, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	check(tl:size() == 1, "cannot add a stereo audio track")
	local t = tl:front()
	check(t:n_inputs():n_audio() == 2 and t:n_outputs():n_audio() == 2, "the track is not stereo")
	-- Ardour connects a new track's outputs to the master bus in another thread, later: wait for
	-- it (saving before that saves a track that feeds nothing), then connect by hand if need be.
	for _ = 1, 100 do
		if feeds_master(t) then break end
		ARDOUR.LuaAPI.usleep(50000)
	end
	if not feeds_master(t) then
		for c = 0, 1 do t:output():audio(c):connect(Session:master_out():input():audio(c):name()) end
	end
	check(feeds_master(t), "the track's outputs are not connected to the master bus")
	-- Ardour's Lua has no file import without the editor: bounce the (empty) track to get a
	-- stereo region with one mono source file per channel; the driver writes the signal into them.
	local reg = t:to_track():bounce_range(0, frames, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false, "harness-input", false)
	check(reg and not reg:isnil(), "bounce_range made no region")
	local ar = reg:to_audioregion()
	check(ar:n_channels() == 2, "the region has " .. ar:n_channels() .. " channels")
	ar:set_fade_in_active(false)
	ar:set_fade_out_active(false)
	t:to_track():playlist():add_region(reg, Temporal.timepos_t(0), 1, false)
	check(input_frames() == frames, "region length is not " .. frames)
	for c = 0, 1 do
		say(string.format("HARNESS source channel=%d path=%s", c, reg:source(c):to_filesource():path()))
	end
	say(string.format("HARNESS track name=%s inputs=2 outputs=2 region_frames=%d", TRACK, frames))
	save()
	say("HARNESS-DONE create")
end

function P.plugin()
	local ptype, pid = need("ptype"), need("pid")
	open_session()
	local frames = input_frames()
	check(feeds_master(track()), "the track's outputs are not connected to the master bus")
	if A.dry then render(A.dry, frames) end

	local info = find_plugin_info(ptype, pid)
	local proc = ARDOUR.LuaAPI.new_plugin(Session, info.unique_id, info.type, "")
	check(proc and not proc:isnil(), "Ardour could not instantiate " .. info.name)
	local pre = proc:to_insert()
	-- the values Ardour holds before the plug-in is on a route (it has not run yet)
	local before = snapshot(pre, controls(pre, false))
	check(track():add_processor_by_index(proc, 0, nil, true) == 0, "cannot add " .. info.name .. " to the track")
	local pi = the_insert()
	local plug = pi:plugin(0)
	check(pi:active(), "the plug-in is not active")
	say(string.format("HARNESS-LOADED name=%s type=%s unique_id=%s in=%d out=%d latency=%d t=%s",
		plug:name(), ptype, plug:unique_id(), pi:input_streams():n_audio(), pi:output_streams():n_audio(), pi:signal_latency(), elapsed()))

	local list = controls(pi, true)
	dump(pi, list, "instantiated", before)
	dump(pi, list, "loaded")
	local off = 0
	for _, c in ipairs(list) do
		if not close_enough(c.ac:get_value(), c.desc.normal) then
			off = off + 1
			say(string.format("HARNESS not-default %s value=%s default=%s", c.symbol, fmt(c.ac:get_value()), fmt(c.desc.normal)))
		end
	end
	say("HARNESS defaults mismatches=" .. off)

	local function set_controls(settings)
		for sym, val in (settings or ""):gmatch("([^;=]+)=([^;]+)") do
			local c = by_symbol(list, sym)
			local v = check(tonumber(val), "not a number: " .. val)
			c.ac:set_value(v, PBD.GroupControlDisposition.NoGroup)
			local now = c.ac:get_value()
			check(close_enough(now, v), string.format("set %s=%s but the control holds %s", sym, fmt(v), fmt(now)))
			say(string.format("HARNESS set %s=%s now=%s plugin=%s", c.symbol, fmt(v), fmt(now), fmt(ARDOUR.LuaAPI.get_plugin_insert_param(pi, c.n, false))))
		end
	end

	-- the base settings hold for both renders, so that the set render shows what --set alone changes
	set_controls(A.base)
	if A.default then render(A.default, frames) dump(pi, list, "after-run") end
	set_controls(A.set)
	if A.out then render(A.out, frames) end
	dump(pi, list, "saved")
	save()
	say("HARNESS-DONE plugin")
end

function P.controls()
	open_session()
	local pi = the_insert()
	local plug = pi:plugin(0)
	say(string.format("HARNESS-LOADED name=%s unique_id=%s latency=%d t=%s", plug:name(), plug:unique_id(), pi:signal_latency(), elapsed()))
	dump(pi, controls(pi, true), "reopened")
	say("HARNESS-DONE controls")
end

function P.automate()
	local sym, out = need("sym"), need("out")
	local v1 = check(tonumber(need("from")), "from= is not a number")
	local v2 = check(tonumber(need("to")), "to= is not a number")
	open_session()
	local frames = input_frames()
	local at = math.floor(tonumber(A.at or "0") * Session:nominal_sample_rate() + 0.5)
	if at <= 0 or at >= frames then at = frames // 2 end
	local pi = the_insert()
	local c = by_symbol(controls(pi, true), sym)
	local al = c.ac:alist()
	check(al and not al:isnil(), "control " .. sym .. " has no automation list")
	al:clear_list()
	-- Discrete: the value holds until the next point. (With the default Linear interpolation a
	-- point one sample before the step is lost: plug-in lanes are kept in music time, whose
	-- resolution at 120 bpm is about 12 samples, so the lane would ramp from 0 to the step.)
	al:set_interpolation(Evoral.InterpolationStyle.Discrete)
	al:add(Temporal.timepos_t(0), v1, false, true)
	al:add(Temporal.timepos_t(at), v2, false, true)
	al:add(Temporal.timepos_t(frames), v2, false, true)
	c.ac:set_automation_state(ARDOUR.AutoState.Play)
	check(c.ac:automation_state() == ARDOUR.AutoState.Play, "the lane is not in Play mode")
	local n = 0
	for ev in al:events():iter() do
		n = n + 1
		say(string.format("HARNESS point %s at=%d value=%s", c.symbol, ev.when:samples(), fmt(ev.value)))
	end
	check(n >= 2, "the lane has " .. n .. " points")
	say(string.format("HARNESS automation %s from=%s to=%s at_frame=%d state=Play lane_at_0=%s lane_at_end=%s",
		c.symbol, fmt(v1), fmt(v2), at, fmt(al:eval(Temporal.timepos_t(0))), fmt(al:eval(Temporal.timepos_t(frames - 1)))))
	render(out, frames)
	say(string.format("HARNESS after-automation %s=%s", c.symbol, fmt(c.ac:get_value())))
	save()
	say("HARNESS-DONE automate")
end

---------------------------------------------------------------------------------------------------

check(phase and P[phase], "usage: ardour7-lua harness.lua create|plugin|controls|automate key=value...")
local ok, err = xpcall(P[phase], debug.traceback)
if not ok then fail("Lua error: " .. tostring(err)) end
io.stdout:flush()
if exported then
	-- Ardour 7.3 may crash (double free) destroying a session that exported: stop the engine and
	-- leave without the session teardown; the state is already saved.
	AudioEngine:stop()
	os.exit(0, false)
end
-- Otherwise return normally: luasession closes the session and stops the engine itself.
-- (os.exit() here crashes now and then: exit handlers run while Ardour's threads still do.)
