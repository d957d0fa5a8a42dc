            ___   _   _   ___   ____   ____   _____  _      
           / _ \ | | | | / _ \ |  _ \ |  _ \ | ____|| |     
          | | | || | | || | | || |_/ /| |_/ /|  _|  | |     
          | |_| || |_| || |_| ||  _ \ |  _ \ | |___ | |___  
           \__\_\ \___/  \___/ |_| \_\|____/ |_____||_____| 
Apply form for: Writer 
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ General Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
                                 Handle.:   Silent Kite
                  2 Letter Abbreviation.:   ‚
                              Real Name.:   John O'Brien
                          Other Aliases.:   
                                 E-Mail.:   Jo@Qrb.Org
                         Street Address.:   StraáE 5
                            City, State.:   MNchen, Bavaria
                                Country.:   Germany
                                Zipcode.:   80331
                           Phone Number.:   +49 89 1234567 Ext 99999 And More Di
                            Current Age.:   42
                              Birthdate.:   01/02/80
                      Current Ocupation.:   Xy
                        Current Machine.:   486Dx2 66
                          Past Machines.:   C64/Amiga
                         Current Affils.:   
                Who You Know In Quorbel?:   Nobody Yet
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄş/ Writer Information /şÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
               How Long You'Re Modeming?:   Since '91
                How Long You'Re Writing?:   2 Years
      Whatta Kind Of Texts Do You Write?:   Ascii Art & Poetry
         What'S Your Self-Rating (0-10)?:   10
    Any Additional Comments? Write'Em...:   That'S All Folks, That'S All Folks, That'S All Fo
ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ
<EOF>
